/*
 * Two table models built on SortableTableModel. SetupTableModel holds the cleanup entries and
 * edits them by set, append, replace and remove, each with the matching model notification.
 * ZipTableModel holds archive rows as string lists, replaced as a whole. Both sort the same way:
 * the base computes a stable order from the cell texts, then reorder moves persistent indexes
 * while a lambda rebuilds the list through permuted. Icons come from the provider, by an entry's
 * path or by a row's name column.
 */
#include "scrubline/ui/setup_table_model.h"

#include "scrubline/ui/file_icon_provider.h"

#include <algorithm>

namespace scrubline {
namespace {

// order[i] is the old row that becomes row i. For example, rows {a, b, c} with order {2, 0, 1}
// give {c, a, b}.
template <typename T>
QList<T> permuted(const QList<T>& rows, const QList<int>& order) {
    QList<T> out;
    out.reserve(rows.size());
    for (int from : order)
        out.append(rows.at(from));
    return out;
}

}  // namespace

SetupTableModel::SetupTableModel(const FileIconProvider& icons, QObject* parent)
    : SortableTableModel(columnSpecs(), parent), m_icons(icons) {}

QList<ColumnSpec> SetupTableModel::columnSpecs() {
    const Qt::Alignment left = Qt::AlignLeft;
    const Qt::Alignment right = Qt::AlignRight;
    const Qt::Alignment centre = Qt::AlignHCenter;
    return {
        {QStringLiteral("Location"), left, QStringLiteral("ColumnB0"), 190},
        {QStringLiteral("File Specs"), left, QStringLiteral("ColumnB1"), 80},
        {QStringLiteral("File Age"), right, QStringLiteral("ColumnB2"), 80},
        {QStringLiteral("File Size"), right, QStringLiteral("ColumnB3"), 80},
        {QStringLiteral("SubDir"), centre, QStringLiteral("ColumnB4"), 55},
        {QStringLiteral("Rmv Drv"), centre, QStringLiteral("ColumnB5"), 50},
        {QStringLiteral("Action"), centre, QStringLiteral("ColumnB6"), 50},
        {QStringLiteral("Run Time"), centre, QStringLiteral("ColumnB7"), 75},
    };
}

void SetupTableModel::setEntries(const QList<CleanupEntry>& entries) {
    beginResetModel();
    m_entries = entries;
    endResetModel();
    // rowsChangedInBulk follows a reset or an append, not a replace or a removal.
    Q_EMIT rowsChangedInBulk();
}

void SetupTableModel::append(const CleanupEntry& entry) {
    const int row = int(m_entries.size());
    beginInsertRows(QModelIndex(), row, row);
    m_entries.append(entry);
    endInsertRows();
    Q_EMIT rowsChangedInBulk();
}

void SetupTableModel::replace(int row, const CleanupEntry& entry) {
    m_entries[row] = entry;
    // A replace keeps the row count, so one dataChanged across every column of the row is enough.
    // The row must already exist.
    Q_EMIT dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void SetupTableModel::removeRows(QList<int> rows) {
    // Removing the highest rows first keeps the lower indexes valid. For rows {2, 5}, row 5 goes
    // first; removing 2 first would shift the old row 5 to 4.
    std::sort(rows.begin(), rows.end(), std::greater<int>());
    for (int row : rows) {
        beginRemoveRows(QModelIndex(), row, row);
        m_entries.removeAt(row);
        endRemoveRows();
    }
}

int SetupTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_entries.size()); }

QString SetupTableModel::cellText(int row, int column) const {
    const CleanupEntry& e = m_entries.at(row);
    // The order of the fields must match columnSpecs: column 0 is Path and column 7 is RunTime.
    const QString* fields[] = {&e.Path, &e.Spec, &e.Age, &e.Size, &e.Sub, &e.Rmv, &e.Action, &e.RunTime};
    return *fields[column];
}

QIcon SetupTableModel::rowIcon(int row) const { return m_icons.locationIcon(m_entries.at(row).Path); }

void SetupTableModel::sortRows(int column, bool ascending, const SmartCompare& compare) {
    const QList<int> order = sortedOrder(column, ascending, compare);
    // reorder calls the lambda between its layout signals, after it has mapped the persistent
    // indexes from the old rows.
    reorder(order, [this, &order] { m_entries = permuted(m_entries, order); });
}

ZipTableModel::ZipTableModel(const FileIconProvider& icons, QObject* parent)
    : SortableTableModel(columnSpecs(), parent), m_icons(icons) {}

QList<ColumnSpec> ZipTableModel::columnSpecs() {
    const Qt::Alignment left = Qt::AlignLeft;
    return {
        {QStringLiteral("Name"), left, QStringLiteral("ColumnC0"), 100},
        {QStringLiteral("Ext"), left, QStringLiteral("ColumnC1"), 40},
        {QStringLiteral("Size"), left, QStringLiteral("ColumnC2"), 160},
        {QStringLiteral("Comp."), left, QStringLiteral("ColumnC3"), 60},
        {QStringLiteral("Date"), left, QStringLiteral("ColumnC4"), 80},
        {QStringLiteral("Time"), left, QStringLiteral("ColumnC5"), 80},
        {QStringLiteral("Path"), left, QStringLiteral("ColumnC6"), 70},
    };
}

void ZipTableModel::setRows(const QList<QStringList>& rows) {
    beginResetModel();
    m_rows = rows;
    endResetModel();
    Q_EMIT rowsChangedInBulk();
}

int ZipTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : int(m_rows.size()); }

// value gives an empty string when a row has fewer fields than the column asked for.
QString ZipTableModel::cellText(int row, int column) const { return m_rows.at(row).value(column); }

// The icon is chosen from the Name column's text.
QIcon ZipTableModel::rowIcon(int row) const { return m_icons.fileIcon(cellText(row, 0)); }

void ZipTableModel::sortRows(int column, bool ascending, const SmartCompare& compare) {
    const QList<int> order = sortedOrder(column, ascending, compare);
    // This is the same two-step sort as SetupTableModel::sortRows, applied to the text rows.
    reorder(order, [this, &order] { m_rows = permuted(m_rows, order); });
}

}  // namespace scrubline
