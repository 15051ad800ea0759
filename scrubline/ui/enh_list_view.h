#pragma once

#include "scrubline/model/settings_model.h"

#include <QList>
#include <QWidget>

class QAbstractItemView;
class QItemSelectionModel;
class QListView;
class QStackedWidget;
class QTreeView;

namespace scrubline {

class SmartCompare;
class SortableTableModel;


// A multi-column list: report view with a clickable, arrow-showing header, plus the list and icon
// views over the same rows and the same selection. Sorts by one column at a time with the smart
// comparison, toggling the direction on a second click, and keeps itself sorted when rows arrive.
class TEnhListView : public QWidget {
    Q_OBJECT

public:
    TEnhListView(SortableTableModel& model, const SmartCompare& compare, QWidget* parent);

    SortableTableModel& model() const { return m_model; }
    QItemSelectionModel* selectionModel() const;
    QTreeView* reportView() const { return m_report; }
    QListView* iconView() const { return m_icons; }
    // The view now in front.
    QAbstractItemView* currentView() const;

    // The name a screen reader announces for the list, in each of its views.
    void setListName(const QString& name);

    ViewStyle viewStyle() const { return m_style; }
    void setViewStyle(ViewStyle style);

    int columnWidth(int column) const;
    void setColumnWidth(int column, int width);

    // -1 while the list was never sorted.
    int sortColumn() const { return m_sortColumn; }
    bool sortAscending() const { return m_ascending; }
    void sortBy(int column, bool ascending);
    // A header click: the same column reverses the direction, another sorts ascending.
    void columnClick(int column);
    // Sorting again after rows arrive is held back while suspended; resumed lists sort once.
    void setResortSuspended(bool suspended);
    // Sorts again by the remembered column and direction; nothing when never sorted.
    void resort();

    void selectAll();
    QList<int> selectedRows() const;
    bool hasListFocus() const;

Q_SIGNALS:
    // Before the list sorts itself after a header click.
    void columnClicked(int column);
    void mouseUp();
    void keyUp();
    void activated();
    void contextMenuRequested(const QPoint& globalPos);

private:
    void showSortArrow();
    void adopt(QAbstractItemView* view);

    SortableTableModel& m_model;
    const SmartCompare& m_compare;
    QStackedWidget* m_stack;
    QTreeView* m_report;
    QListView* m_icons;
    ViewStyle m_style = ViewStyle::Report;
    int m_sortColumn = -1;
    bool m_ascending = true;
    bool m_resortSuspended = false;
    bool m_resortPending = false;
};

}  // namespace scrubline
