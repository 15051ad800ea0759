/*
 * Base for the flat result, setup and archive tables. Subclasses supply rowCount, cellText,
 * rowIcon and sortRows; the base answers data and headerData from the column specs. It shows
 * display text escaped through shownText, centres it vertically, and puts an icon only in column
 * 0. sortedOrder gives a stable order of rows by one column through SmartCompare keys. reorder
 * applies such an order, moving persistent indexes between layoutAboutToBeChanged and
 * layoutChanged.
 */
#include "scrubline/ui/sortable_table_model.h"

#include "common/shown_text.h"
#include "scrubline/search/smart_compare.h"

#include <algorithm>
#include <numeric>
#include <utility>
#include <vector>

namespace scrubline {

SortableTableModel::SortableTableModel(QList<ColumnSpec> columns, QObject* parent)
    : QAbstractTableModel(parent), m_columns(std::move(columns)) {}

int SortableTableModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : int(m_columns.size());
}

QVariant SortableTableModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        // A name may hold a line break or a control character: shown escaped, as the terminal shows it.
        return common::shownText(cellText(index.row(), index.column()));
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(m_columns.at(index.column()).alignment | Qt::AlignVCenter);
    case Qt::DecorationRole:
        return index.column() == 0 ? QVariant(rowIcon(index.row())) : QVariant();
    default:
        return {};
    }
}

QVariant SortableTableModel::headerData(int section, Qt::Orientation orientation, int role) const {
    // Vertical headers and sections out of range get an empty value.
    if (orientation != Qt::Horizontal || section < 0 || section >= m_columns.size())
        return {};
    if (role == Qt::DisplayRole)
        return m_columns.at(section).title;
    if (role == Qt::TextAlignmentRole)
        return QVariant::fromValue(m_columns.at(section).alignment | Qt::AlignVCenter);
    return {};
}

QList<int> SortableTableModel::sortedOrder(int column, bool ascending, const SmartCompare& compare) const {
    const int n = rowCount();
    // Each text is read once; the comparisons then work on the prepared keys.
    std::vector<SmartCompare::Key> keys;
    keys.reserve(n);
    for (int row = 0; row < n; ++row)
        keys.push_back(compare.key(cellText(row, column)));
    QList<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    // A stable sort keeps rows with equal keys in their present order. Descending flips the
    // comparison instead of reversing the result, so ties keep their order in both directions.
    std::stable_sort(order.begin(), order.end(), [&keys, ascending](int a, int b) {
        const int c = SmartCompare::compare(keys[a], keys[b]);
        return ascending ? c < 0 : c > 0;
    });
    return order;
}

void SortableTableModel::reorder(const QList<int>& order, const std::function<void()>& permute) {
    Q_EMIT layoutAboutToBeChanged();
    QList<int> newRowOf(order.size());
    // newRowOf inverts order. For example, order {2, 0, 1} gives newRowOf {1, 2, 0}: the old row 2
    // is now row 0.
    for (int to = 0; to < order.size(); ++to)
        newRowOf[order[to]] = to;
    // The new indexes are worked out from the old rows before permute runs; only the row numbers
    // change, and columns are kept.
    const QModelIndexList before = persistentIndexList();
    QModelIndexList after;
    after.reserve(before.size());
    for (const QModelIndex& index : before)
        after << this->index(newRowOf[index.row()], index.column());
    // The rows change only between the two layout signals, so a view never reads them in a
    // half-moved state.
    permute();
    changePersistentIndexList(before, after);
    Q_EMIT layoutChanged();
}

}  // namespace scrubline
