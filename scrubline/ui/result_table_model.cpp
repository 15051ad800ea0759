/*
 * Shows a ResultList as a sortable table without copying it. The list's change signals are
 * forwarded into the model's begin/end notifications. A cell's text is formatted by ResultTexts
 * from the list row only when it is asked for, and a row's icon comes from its Name. Sorting goes
 * to sortResults, which reorders the list itself, and the list's layout signals then reach the
 * view as a model reset.
 */
#include "scrubline/ui/result_table_model.h"

#include "scrubline/search/result_list.h"
#include "scrubline/search/result_sort.h"
#include "scrubline/ui/file_icon_provider.h"

namespace scrubline {

ResultTableModel::ResultTableModel(ResultList& list, const FileIconProvider& icons, const common::LocaleInfo& locale,
                                   QObject* parent)
    : SortableTableModel(columnSpecs(), parent), m_list(list), m_icons(icons), m_texts(locale) {
    // Each begin call runs on the list's about-to signal, before the list changes, so the view
    // still sees the old row count while it prepares.
    connect(&m_list, &ResultList::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(&m_list, &ResultList::rowsInserted, this, [this] {
        endInsertRows();
        // rowsChangedInBulk follows inserts and resets, not removals or reorders.
        Q_EMIT rowsChangedInBulk();
    });
    connect(&m_list, &ResultList::rowsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows(QModelIndex(), first, last); });
    connect(&m_list, &ResultList::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(&m_list, &ResultList::aboutToReset, this, [this] { beginResetModel(); });
    connect(&m_list, &ResultList::resetDone, this, [this] {
        endResetModel();
        Q_EMIT rowsChangedInBulk();
    });
    // The list does not say where each row went, so a new order is shown as a reset.
    connect(&m_list, &ResultList::layoutAboutToChange, this, [this] { beginResetModel(); });
    // A reset drops persistent indexes rather than moving them, so any current item or selection
    // in the view does not follow a row to its new place.
    connect(&m_list, &ResultList::layoutChanged, this, [this] { endResetModel(); });
}

QList<ColumnSpec> ResultTableModel::columnSpecs() {
    const Qt::Alignment left = Qt::AlignLeft;
    const Qt::Alignment right = Qt::AlignRight;
    // The object names do not follow the screen order: Ext is second on screen but named ColumnA5.
    return {
        {QStringLiteral("Name"), left, QStringLiteral("ColumnA0"), 140},
        {QStringLiteral("Ext"), left, QStringLiteral("ColumnA5"), 40},
        {QStringLiteral("Location"), left, QStringLiteral("ColumnA1"), 170},
        {QStringLiteral("Size"), right, QStringLiteral("ColumnA2"), 80},
        {QStringLiteral("Date"), right, QStringLiteral("ColumnA3"), 60},
        {QStringLiteral("Time"), right, QStringLiteral("ColumnA4"), 60},
        {QStringLiteral("Action"), Qt::AlignHCenter, QStringLiteral("ColumnA6"), 50},
    };
}

// The table is flat: any valid parent has no children.
int ResultTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_list.count(); }

QString ResultTableModel::cellText(int row, int column) const { return m_texts.field(m_list.at(row), column); }

QIcon ResultTableModel::rowIcon(int row) const { return m_icons.fileIcon(m_list.at(row).Name); }

void ResultTableModel::sortRows(int column, bool ascending, const SmartCompare& compare) {
    // This sorts the list in place instead of using sortedOrder and reorder. The view learns of it
    // through the list's layout signals connected above.
    sortResults(m_list, column, ascending, compare, m_texts);
}

}  // namespace scrubline
