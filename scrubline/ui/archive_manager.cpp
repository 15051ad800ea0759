/*
 * Builds a horizontal split panel with a sortable list of archive names on the left and a
 * TEnhListView of the chosen archive's contents on the right, each under its own label. Clicks,
 * keyboard moves and focus changes in the list become the ListBox1Click, ListBox1Enter and
 * ListBox1Exit signals, which the owner acts on. setArchiveNames refills the list without emitting
 * anything, and chosenName reads the choice back.
 */
#include "scrubline/ui/archive_manager.h"

#include "scrubline/ui/enh_list_view.h"
#include "scrubline/ui/setup_table_model.h"

#include <QEvent>
#include <QLabel>
#include <QListWidget>
#include <QSplitter>
#include <QVBoxLayout>

namespace scrubline {

namespace {

// Puts a label above the content with no margins; the content gets stretch 1, so it takes all the
// spare height.
QWidget* titled(const QString& title, QWidget* content, QWidget* parent) {
    auto* panel = new QWidget(parent);
    auto* layout = new QVBoxLayout(panel);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    layout->addWidget(new QLabel(title, panel));
    layout->addWidget(content, 1);
    return panel;
}

}  // namespace

ArchiveManager::ArchiveManager(ZipTableModel& model, const SmartCompare& compare, QWidget* parent)
    : QWidget(parent) {
    setObjectName(QStringLiteral("Panel3"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    Splitter2 = new QSplitter(Qt::Horizontal, this);
    Splitter2->setObjectName(QStringLiteral("Splitter2"));
    Splitter2->setHandleWidth(3);
    Splitter2->setChildrenCollapsible(false);
    layout->addWidget(Splitter2);

    ListBox1 = new QListWidget(this);
    ListBox1->setObjectName(QStringLiteral("ListBox1"));
    ListBox1->setSortingEnabled(true);
    ZipView = new TEnhListView(model, compare, this);
    ZipView->setObjectName(QStringLiteral("ZipView"));
    ListBox1->setAccessibleName(QStringLiteral("Archives"));
    ZipView->setListName(QStringLiteral("Archive contents"));
    QWidget* left = titled(QStringLiteral("Archive:"), ListBox1, Splitter2);
    QWidget* right = titled(QStringLiteral(" Contents:"), ZipView, Splitter2);
    Splitter2->addWidget(left);
    Splitter2->addWidget(right);
    // When the panel is resized, only the contents side grows; the archive list starts 96 pixels
    // wide against 400.
    Splitter2->setStretchFactor(1, 1);
    Splitter2->setSizes({96, 400});

    // A click, or a key that moves the choice, chooses an archive.
    connect(ListBox1, &QListWidget::itemClicked, this, &ArchiveManager::ListBox1Click);
    // currentRowChanged also fires when the row is set from code; the focus check keeps it to the
    // user's own key moves, and row -1 (no choice) never counts.
    connect(ListBox1, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0 && ListBox1->hasFocus())
            Q_EMIT ListBox1Click();
    });
    ListBox1->installEventFilter(this);
}

void ArchiveManager::setArchiveNames(const QStringList& names) {
    // The blocker stops clear, addItems and setCurrentRow from firing currentRowChanged, so
    // refilling never looks like a choice; sorting is on, so the names end up sorted whatever
    // their given order.
    const QSignalBlocker blocker(ListBox1);
    ListBox1->clear();
    ListBox1->addItems(names);
    ListBox1->setCurrentRow(-1);
    ListBox1->clearSelection();
}

// A QListWidget selects a single item by default, so the first selected item is the choice.
QString ArchiveManager::chosenName() const {
    const QList<QListWidgetItem*> chosen = ListBox1->selectedItems();
    return chosen.isEmpty() ? QString() : chosen.first()->text();
}

bool ArchiveManager::eventFilter(QObject* watched, QEvent* event) {
    if (watched == ListBox1 && event->type() == QEvent::FocusIn)
        Q_EMIT ListBox1Enter();
    else if (watched == ListBox1 && event->type() == QEvent::FocusOut)
        Q_EMIT ListBox1Exit();
    // The filter only watches focus; passing every event on leaves the list's own handling
    // unchanged.
    return QWidget::eventFilter(watched, event);
}

}  // namespace scrubline
