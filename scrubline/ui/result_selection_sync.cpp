/*
 * Mirrors selection both ways between the ResultList's selected flags and the view's
 * QItemSelectionModel. A change the user makes in the view arrives as selectionChanged and sets
 * the flags row by row. A change to the flags arrives as a first..last range and is replayed onto
 * the view as whole-row ranges. m_busy is raised during each direction, so the echo of one update
 * is not taken as a new change in the other direction.
 */
#include "scrubline/ui/result_selection_sync.h"

#include "scrubline/search/result_list.h"
#include "scrubline/ui/result_table_model.h"

#include <QItemSelectionModel>

namespace scrubline {

ResultSelectionSync::ResultSelectionSync(ResultList& list, ResultTableModel& model, QItemSelectionModel& selection,
                                         QObject* parent)
    : QObject(parent), m_list(list), m_model(model), m_selection(selection) {
    connect(&m_selection, &QItemSelectionModel::selectionChanged, this, &ResultSelectionSync::viewChanged);
    connect(&m_list, &ResultList::selectionChanged, this, &ResultSelectionSync::listChanged);
    // A reset clears the view's selection silently; the flags survive it.
    connect(&m_model, &QAbstractItemModel::modelReset, this, [this] {
        // When no row is flagged, the view's selection, already empty after the reset, needs no
        // rebuilding.
        if (m_list.selectedCount() > 0)
            showFlags(0, m_list.count() - 1);
    });
}

void ResultSelectionSync::viewChanged(const QItemSelection& selected, const QItemSelection& deselected) {
    if (m_busy)
        return;
    m_busy = true;
    for (const QItemSelectionRange& range : deselected) {
        // The bound on m_list.count() keeps setSelected within the list even if a view range
        // reaches further.
        for (int row = range.top(); row <= range.bottom() && row < m_list.count(); ++row)
            m_list.setSelected(row, false);
    }
    for (const QItemSelectionRange& range : selected) {
        for (int row = range.top(); row <= range.bottom() && row < m_list.count(); ++row)
            m_list.setSelected(row, true);
    }
    m_busy = false;
}

void ResultSelectionSync::listChanged(int first, int last) {
    if (m_busy)
        return;
    showFlags(first, last);
}

void ResultSelectionSync::showFlags(int first, int last) {
    if (first > last)
        return;
    m_busy = true;
    const int lastColumn = m_model.columnCount() - 1;
    QItemSelection on;
    QItemSelection off;
    int runStart = first;
    // The loop runs to last + 1 so that the final run gets closed. A row whose flag differs from
    // the flag at runStart ends the current run. For example, rows 2..6 flagged on, on, off, off,
    // on give on for 2..3 and 6..6, and off for 4..5.
    for (int row = first; row <= last + 1; ++row) {
        const bool boundary = row > last || m_list.isSelected(row) != m_list.isSelected(runStart);
        if (!boundary)
            continue;
        QItemSelection& target = m_list.isSelected(runStart) ? on : off;
        // Each range spans column 0 to the last column, so a row is selected or cleared as a
        // whole.
        target.select(m_model.index(runStart, 0), m_model.index(row - 1, lastColumn));
        runStart = row;
    }
    m_selection.select(off, QItemSelectionModel::Deselect);
    m_selection.select(on, QItemSelectionModel::Select);
    m_busy = false;
}

}  // namespace scrubline
