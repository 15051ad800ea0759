/*
 * Shows one SortableTableModel in two views stacked in one widget: a tree view for the report
 * style and a list view for the Large, Small and List styles. Both views share the tree view's
 * selection model, so a selection survives a change of style. A header click goes through
 * columnClick to sortBy, which sorts the model's rows with the SmartCompare and moves the header
 * arrow. Bulk row changes in the model call resort, which can be held back with setResortSuspended
 * until the caller resumes. Mouse and key releases in either view are passed on as mouseUp and
 * keyUp.
 */
#include "scrubline/ui/enh_list_view.h"

#include "scrubline/search/smart_compare.h"
#include "scrubline/ui/sortable_table_model.h"

#include <QHeaderView>
#include <QListView>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTreeView>
#include <QVBoxLayout>

#include <functional>

namespace scrubline {
namespace {

// Typed characters do not jump to rows: only the window's own keys act on the lists. A released mouse
// button or key is told after the view has handled it, so that listeners see the selection it made (a
// click on a row of a larger selection narrows it only at the release).
template <typename View>
class ListPart : public View {
public:
    // Both callbacks are stored here and called only after the base view has handled the release.
    ListPart(QWidget* parent, std::function<void()> mouseUp, std::function<void()> keyUp)
        : View(parent), m_mouseUp(std::move(mouseUp)), m_keyUp(std::move(keyUp)) {}
    void keyboardSearch(const QString&) override {}

protected:
    void mouseReleaseEvent(QMouseEvent* event) override {
        View::mouseReleaseEvent(event);
        m_mouseUp();
    }
    void keyReleaseEvent(QKeyEvent* event) override {
        View::keyReleaseEvent(event);
        m_keyUp();
    }

private:
    std::function<void()> m_mouseUp;
    std::function<void()> m_keyUp;
};

// In the icon views every item gets its whole grid cell: uniform item sizes would otherwise give every
// item the size of the first, and cut longer names short with room to spare.
class GridCellDelegate final : public QStyledItemDelegate {
public:
    explicit GridCellDelegate(QListView* view) : QStyledItemDelegate(view), m_view(view) {}
    // With spacing s, the Large grid of 76x64 gives a hint of (74-2s)x(62-2s), so 74x62 at zero
    // spacing; without a valid grid the base hint is used.
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        const QSize grid = m_view->gridSize();
        if (!grid.isValid())
            return QStyledItemDelegate::sizeHint(option, index);
        return grid - QSize(2 * m_view->spacing() + 2, 2 * m_view->spacing() + 2);
    }

private:
    QListView* m_view;
};

}  // namespace

TEnhListView::TEnhListView(SortableTableModel& model, const SmartCompare& compare, QWidget* parent)
    : QWidget(parent),
      m_model(model),
      m_compare(compare),
      m_stack(new QStackedWidget(this)),
      m_report(new ListPart<QTreeView>(m_stack, [this] { Q_EMIT mouseUp(); }, [this] { Q_EMIT keyUp(); })),
      m_icons(new ListPart<QListView>(m_stack, [this] { Q_EMIT mouseUp(); }, [this] { Q_EMIT keyUp(); })) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_stack);

    m_report->setModel(&m_model);
    m_report->setRootIsDecorated(false);
    m_report->setItemsExpandable(false);
    m_report->setUniformRowHeights(true);
    m_report->setAllColumnsShowFocus(true);
    m_report->setIconSize(QSize(16, 16));
    QHeaderView* header = m_report->header();
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Column -1 shows no arrow, which matches m_sortColumn before the first sort.
    header->setSortIndicator(-1, Qt::AscendingOrder);
    header->setStretchLastSection(false);
    header->setSectionsMovable(false);
    // Each column starts at the default width the model gives it.
    for (int c = 0; c < m_model.columns().size(); ++c)
        header->resizeSection(c, m_model.columns().at(c).defaultWidth);
    connect(header, &QHeaderView::sectionClicked, this, &TEnhListView::columnClick);

    m_icons->setModel(&m_model);
    m_icons->setItemDelegate(new GridCellDelegate(m_icons));
    // setModel gave the icon view a selection model of its own; it is replaced here, so
    // selectionModel() and selectedRows() hold for both views.
    m_icons->setSelectionModel(m_report->selectionModel());
    m_icons->setUniformItemSizes(true);
    // Batched layout lays out 500 items at a time.
    m_icons->setLayoutMode(QListView::Batched);
    m_icons->setBatchSize(500);
    m_icons->setResizeMode(QListView::Adjust);
    m_icons->setMovement(QListView::Static);

    // Both views get the same row selection, no editing, double-click activation and context-menu
    // handling.
    adopt(m_report);
    adopt(m_icons);
    m_stack->addWidget(m_report);
    m_stack->addWidget(m_icons);
    // The report view is the first one in front, since m_style starts as Report.
    setFocusProxy(m_report);

    // Rows that arrive in bulk are sorted again by the remembered column, unless resorting is
    // suspended.
    connect(&m_model, &SortableTableModel::rowsChangedInBulk, this, &TEnhListView::resort);
}

void TEnhListView::adopt(QAbstractItemView* view) {
    view->setSelectionMode(QAbstractItemView::ExtendedSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(view, &QAbstractItemView::doubleClicked, this, &TEnhListView::activated);
    // The position arrives in viewport coordinates, so it is mapped from the viewport to global
    // coordinates.
    connect(view, &QWidget::customContextMenuRequested, this,
            [this, view](const QPoint& pos) { Q_EMIT contextMenuRequested(view->viewport()->mapToGlobal(pos)); });
}

void TEnhListView::setListName(const QString& name) {
    m_report->setAccessibleName(name);
    m_icons->setAccessibleName(name);
}

QItemSelectionModel* TEnhListView::selectionModel() const { return m_report->selectionModel(); }

QAbstractItemView* TEnhListView::currentView() const {
    // Every style except Report uses the list view; only the list view's settings differ between
    // them.
    return m_style == ViewStyle::Report ? static_cast<QAbstractItemView*>(m_report) : m_icons;
}

void TEnhListView::setViewStyle(ViewStyle style) {
    // This is read before the switch because the view that is hidden takes the focus with it.
    const bool hadFocus = hasListFocus();
    m_style = style;
    switch (style) {
    case ViewStyle::Large:
        m_icons->setViewMode(QListView::IconMode);
        m_icons->setFlow(QListView::LeftToRight);
        // Large wraps icon cells from left to right across rows of 76x64 cells.
        m_icons->setWrapping(true);
        m_icons->setIconSize(QSize(32, 32));
        m_icons->setGridSize(QSize(76, 64));
        m_icons->setWordWrap(true);
        break;
    case ViewStyle::Small:
        m_icons->setViewMode(QListView::ListMode);
        // Small fills rows from left to right with 150-pixel cells.
        m_icons->setFlow(QListView::LeftToRight);
        m_icons->setWrapping(true);
        m_icons->setIconSize(QSize(16, 16));
        m_icons->setGridSize(QSize(150, 20));
        m_icons->setWordWrap(false);
        break;
    case ViewStyle::List:
        m_icons->setViewMode(QListView::ListMode);
        // List fills columns from top to bottom and wraps into a new column.
        m_icons->setFlow(QListView::TopToBottom);
        m_icons->setWrapping(true);
        m_icons->setIconSize(QSize(16, 16));
        m_icons->setGridSize(QSize(150, 18));
        m_icons->setWordWrap(false);
        break;
    // The tree view was set up once in the constructor and needs nothing here.
    case ViewStyle::Report:
        break;
    }
    QAbstractItemView* front = currentView();
    m_stack->setCurrentWidget(front);
    setFocusProxy(front);
    if (hadFocus)
        front->setFocus();
}

int TEnhListView::columnWidth(int column) const { return m_report->header()->sectionSize(column); }

void TEnhListView::setColumnWidth(int column, int width) { m_report->header()->resizeSection(column, width); }

void TEnhListView::sortBy(int column, bool ascending) {
    // An explicit sort covers any resort that was held back.
    m_resortPending = false;
    m_sortColumn = column;
    m_ascending = ascending;
    m_model.sortRows(column, ascending, m_compare);
    showSortArrow();
}

void TEnhListView::columnClick(int column) {
    // If the list is sorted by column 2 ascending, a click on column 2 sorts it descending and a
    // click on column 3 sorts it ascending.
    const bool ascending = column == m_sortColumn ? !m_ascending : true;
    // The signal is emitted while sortColumn() and sortAscending() still hold the previous sort.
    Q_EMIT columnClicked(column);
    sortBy(column, ascending);
}

void TEnhListView::showSortArrow() {
    m_report->header()->setSortIndicator(m_sortColumn, m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

void TEnhListView::resort() {
    // A list that was never sorted keeps the order the rows arrived in.
    if (m_sortColumn < 0)
        return;
    if (m_resortSuspended) {
        m_resortPending = true;
        return;
    }
    sortBy(m_sortColumn, m_ascending);
}

void TEnhListView::setResortSuspended(bool suspended) {
    m_resortSuspended = suspended;
    // Only a resume that has a resort pending sorts, and it sorts only once, however many bulk
    // changes came in meanwhile.
    if (!suspended && m_resortPending) {
        m_resortPending = false;
        resort();
    }
}

void TEnhListView::selectAll() { m_report->selectAll(); }

QList<int> TEnhListView::selectedRows() const {
    QList<int> rows;
    for (const QModelIndex& index : selectionModel()->selectedRows())
        rows << index.row();
    // The selection model does not give rows in order, so they are sorted ascending here.
    std::sort(rows.begin(), rows.end());
    return rows;
}

// Focus may be in either view, depending on the style.
bool TEnhListView::hasListFocus() const { return m_report->hasFocus() || m_icons->hasFocus(); }

}  // namespace scrubline
