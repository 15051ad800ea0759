/*
 * Builds the main window and serves as host to the cleanup flow. The toolbar, a splitter holding
 * the setup and result lists, the archive manager panel, the menus, the popup, the status bar and
 * the keys are all built here. Cleanup and disposal then go to CleanupFlow, which calls back for
 * status text, the progress window, the busy cursor and error boxes. Settings load on first show
 * and, on close, are merged with what is stored by then. MyGlobals carries shared state such as
 * AddMode for the wizard and Activated for the one-time start-up work. Commands run through
 * guarded, which turns exceptions into error boxes or into errors the flow keeps during an
 * unattended start-up run.
 */
#include "scrubline/ui/main_window.h"

#include "common/file_system.h"
#include "common/shown_text.h"
#include "scrubline/disposal/disposal.h"
#include "scrubline/disposal/archive_store.h"
#include "scrubline/disposal/extract_folders.h"
#include "scrubline/disposal/statistics.h"
#include "scrubline/disposal/zip_directory.h"
#include "scrubline/disposal/zip_extractor.h"
#include "scrubline/disposal/zip_progress.h"
#include "scrubline/disposal/restore_outcome.h"
#include "scrubline/model/settings_merge.h"
#include "scrubline/model/settings_store.h"
#include "scrubline/model/startup_registration.h"
#include "scrubline/search/file_scan.h"
#include "scrubline/ui/about_box.h"
#include "scrubline/ui/archive_manager.h"
#include "scrubline/ui/cleanup_flow.h"
#include "scrubline/ui/de_archive.h"
#include "scrubline/ui/application_setup.h"
#include "scrubline/ui/enh_list_view.h"
#include "scrubline/ui/entry_wizard.h"
#include "scrubline/ui/file_label.h"
#include "scrubline/ui/frame_bounds.h"
#include "scrubline/ui/greyed_icon_engine.h"
#include "scrubline/ui/help_window.h"
#include "scrubline/ui/progress_window.h"
#include "scrubline/ui/result_selection_sync.h"
#include "scrubline/ui/result_table_model.h"
#include "scrubline/ui/schedule_dialog.h"
#include "scrubline/ui/stats_window.h"
#include "scrubline/ui/status_panel.h"
#include "scrubline/ui/setup_table_model.h"
#include "scrubline/ui/updater_hand_off.h"
#include "scrubline/ui/user_prompts.h"
#include "scrubline/ui/wizard_dialogs.h"

#include <QActionGroup>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QShortcut>
#include <QSplitter>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWhatsThis>
#include <QWhatsThisClickedEvent>

#include <exception>

namespace scrubline {
namespace {

// Status panel indices: StatusLeft is StatusPanel0 (hints and omissions) and StatusRight is
// StatusPanel1 (state and selection counts).
constexpr int StatusLeft = 0;
constexpr int StatusRight = 1;
// Dynamic property on each toolbar button holding its help number; Setup2Click rewrites EBDelete's
// when the mode changes.
const char* const HelpNumber = "helpNumber";

// Images of the menus by index, the order the menu definitions refer to them.
const char* const MenuImages[] = {
    "large-icons", "small-icons", "list",      "details",        "recycle",        "open",       "help-contents",
    "split-view",  "whats-this",  "start",     "add",            "archive",        "archive",    "edit",
    "setup",       "delete",      "exit",      "instant-delete", "confirm-delete", "statistics", "process",
    "email",       "folder",      "home-page", "restore",        "manage-archives", "file",
};

// The zip component's progress, without its messages.
class ProgressOnly final : public ArchiveEvents {
public:
    // Used while restoring: progress reaches the zip progress, but messages are dropped because
    // problems come back in the extract report.
    explicit ProgressOnly(ArchiveEvents& to) : m_to(to) {}
    void progress(int kind, const QString& fileName, qint64 fileSize) override {
        m_to.progress(kind, fileName, fileSize);
    }
    void message(int, const QString&) override {}

private:
    ArchiveEvents& m_to;
};

// Hints read "short|long". shortHint takes the text before the first bar and longHint everything
// after it, and a hint without a bar serves as both. e.g. "Archive|Archive selected files" gives
// "Archive" and "Archive selected files".
QString shortHint(const QString& hint) { return hint.section(QLatin1Char('|'), 0, 0); }
QString longHint(const QString& hint) {
    return hint.contains(QLatin1Char('|')) ? hint.section(QLatin1Char('|'), 1) : hint;
}

}  // namespace

// Menu icon by index into MenuImages, any index outside the table giving a null icon. e.g. 18
// gives "confirm-delete" and 17 "instant-delete", the pair applyConfirm switches between.
QIcon menuBitmap(int index) {
    if (index < 0 || index >= int(std::size(MenuImages)))
        return {};
    return GreyedIconEngine::fromFile(QStringLiteral(":/icons/%1.svg").arg(QLatin1String(MenuImages[index])));
}

// The order of steps matters. buildLists must come before the layout adds Panel2 and Panel3, and
// buildPopup and bindEntryCommands need the lists and the actions. CleanupCommands takes the
// pointers the builders create, and m_flow is made last from all of them.
TForm1::TForm1(MainWindowServices services, QWidget* parent)
    : QMainWindow(parent),
      m_services(std::move(services)),
      m_compare(m_services.locale, QLocale::system()) {
    initResources();
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Scrubline"));
    // Installed before any geometry is set, so the stored bounds applied later are managed with
    // the frame counted in.
    m_frame = new FrameBounds(*this);
    resize(549, 300);

    // Both lambdas use m_flow, which is created further down; they are safe only because nothing
    // calls them during construction.
    m_zipProgress = std::make_unique<ZipProgress>(
        *this,
        [this] {
            // While adding, the archive being written; else the current one.
            const bool adding = statusText(StatusRight) == Disposal::archivingText();
            // Only the file name is shown: the part after the last backslash, e.g.
            // "C:\Arch\week.zip" gives "week.zip".
            return (adding ? m_flow->lastArchive() : m_zipFilename).section(QLatin1Char('\\'), -1);
        },
        [this](const QString& text) {
            // During an unattended start-up run the message goes to the flow's log; otherwise it
            // is shown in an error box.
            if (!m_flow->logDuringStartup(text))
                m_services.prompts.showError(boxOwner(), text);
        });

    auto* central = new QWidget(this);
    auto* layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(central);

    buildToolbar();
    buildLists();
    layout->addWidget(Panel1);
    layout->addWidget(Panel2, 1);
    layout->addWidget(Panel3, 1);
    buildMenus();
    buildPopup();
    buildStatusBar();
    buildKeys();
    bindEntryCommands();
    const DisposalMode archive = DisposalMode::Archive;
    const DisposalMode recycle = DisposalMode::Recycle;
    const DisposalMode process = DisposalMode::Process;
    // Gives the flow the start button and item, the disposal buttons and items, each disposal
    // control paired with its mode, and the Left Out item. The flow enables and disables these
    // itself, so the controls must exist before this line.
    CleanupCommands commands{this,
                             EBStart,
                             {StartCleanUp1},
                             {EBArchive, EBDelete, EBRecycle, EBProcess},
                             {Archive1, Delete1, Recycle1, Process2},
                             {{EBArchive, archive}, {EBRecycle, recycle}, {EBProcess, process},
                              {Archive1, archive}, {Recycle1, recycle}, {Process2, process},
                              {Zip1, archive}, {RecycleBin1, recycle}, {Process1, process}},
                             LeftOut1};
    // This window is passed in several roles; the cast picks the CleanupFlowHost base for the host
    // parameter.
    m_flow = std::make_unique<CleanupFlow>(m_services, *this, *this, *m_zipProgress, m_results, MyGlobals.Run,
                                           MyGlobals.Stats, *ListView, static_cast<CleanupFlowHost&>(*this),
                                           std::move(commands));
    // The column widths and status panels are sized for an 11-pixel dialog font; the desktop's larger
    // default elided times, actions and the default entries' names.
    QFont dialogFont = font();
    // Set on the central widget and status bar only, so menus and dialogs keep the desktop font.
    dialogFont.setPixelSize(11);
    central->setFont(dialogFont);
    statusBar()->setFont(dialogFont);

    // Add is the wizard's default; Activated false lets the first activation run the start-up work
    // exactly once.
    MyGlobals.AddMode = true;
    MyGlobals.Activated = false;

    // Created hidden; boxOwner looks at whether it is visible to choose the parent of a box.
    m_progress = new TForm3(*this, this);
    m_progress->hide();
}

TForm1::~TForm1() {
    // The help window is created without a parent, so Qt's child deletion would not reach it.
    delete m_help;
    // The lists show rows of members that die before the base class deletes its child widgets.
    delete takeCentralWidget();
}

// Toolbar buttons are 25×25 with 16-pixel icons. They never take focus, so focus and keys stay
// with the lists: EBDeleteClick and the popup both decide by which list has focus.
QToolButton* TForm1::addButton(const QString& name, const QString& hint, const QString& icon, int helpNumber) {
    auto* button = new QToolButton(Panel1);
    button->setObjectName(name);
    button->setFixedSize(25, 25);
    button->setIconSize(QSize(16, 16));
    button->setFocusPolicy(Qt::NoFocus);
    if (!icon.isEmpty())
        button->setIcon(GreyedIconEngine::fromFile(QStringLiteral(":/icons/%1.svg").arg(icon)));
    if (!hint.isEmpty()) {
        button->setAccessibleName(shortHint(hint));
        button->setToolTip(shortHint(hint));
        button->setStatusTip(longHint(hint));
        // With a help number, the What's This text is HTML with a help: link, which event() opens
        // as a topic, and the hint is escaped first. Without one it stays plain text. e.g.
        // EBArchive gives "Archive selected files<br><a href="help:3010">Help</a>".
        button->setWhatsThis(helpNumber == 0 ? longHint(hint)
                                             : QStringLiteral("%1<br><a href=\"help:%2\">Help</a>")
                                                   .arg(longHint(hint).toHtmlEscaped())
                                                   .arg(helpNumber));
    }
    button->setProperty(HelpNumber, helpNumber);
    Panel1->layout()->addWidget(button);
    // m_buttons is the list ApplyButtonStyle walks to set flat or raised buttons.
    m_buttons << button;
    return button;
}

// A sunken vertical line between button groups, six pixels wide; ApplyButtonStyle hides Bevel1 to
// Bevel3 unless buttons are flat.
QFrame* TForm1::addBevel(const QString& name) {
    auto* bevel = new QFrame(Panel1);
    bevel->setObjectName(name);
    bevel->setFrameShape(QFrame::VLine);
    bevel->setFrameShadow(QFrame::Sunken);
    bevel->setFixedSize(6, 25);
    Panel1->layout()->addWidget(bevel);
    return bevel;
}

void TForm1::buildToolbar() {
    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setFixedHeight(30);
    auto* row = new QHBoxLayout(Panel1);
    row->setContentsMargins(2, 2, 2, 2);
    row->setSpacing(0);

    EBSetup = addButton(QStringLiteral("EBSetup"),
                        QStringLiteral("Toggle Setup/View Mode|Press to toggle between Setup & View Mode"),
                        QStringLiteral("setup"), 2010);
    EBSetup->setCheckable(true);
    EBConfirm = addButton(QStringLiteral("EBConfirm"), QStringLiteral("Confirm Delete|Confirm Delete - Press to toggle"),
                          QStringLiteral("confirm-delete"), 0);
    EBNotConfirm = addButton(QStringLiteral("EBNotConfirm"),
                             QStringLiteral("Instant Delete|Instant Delete - Press to toggle"),
                             QStringLiteral("instant-delete"), 9000);
    Bevel5 = addBevel(QStringLiteral("Bevel5"));
    EBArchive = addButton(QStringLiteral("EBArchive"), QStringLiteral("Archive|Archive selected files"),
                          QStringLiteral("archive"), 3010);
    EBDeArchive = addButton(QStringLiteral("EBDeArchive"), QStringLiteral("Restore|Restore selected files from archive"),
                            QStringLiteral("restore"), 5030);
    EBRecycle = addButton(QStringLiteral("EBRecycle"), QStringLiteral("Recycle|Send selected files to Recycle Bin"),
                          QStringLiteral("recycle"), 3020);
    EBDelete = addButton(QStringLiteral("EBDelete"), QStringLiteral("Delete|Delete selected files"),
                         QStringLiteral("delete"), 3030);
    EBProcess = addButton(QStringLiteral("EBProcess"), QStringLiteral("Process Files|Process selected files"),
                          QStringLiteral("process"), 3040);
    Bevel1 = addBevel(QStringLiteral("Bevel1"));
    EBStart = addButton(QStringLiteral("EBStart"), QStringLiteral("Execute Cleanup|Execute cleanup process"),
                        QStringLiteral("start"), 3050);
    Bevel3 = addBevel(QStringLiteral("Bevel3"));
    EBAdd = addButton(QStringLiteral("EBAdd"), QStringLiteral("Add file|Add file for cleanup"), QStringLiteral("add"),
                      2030);
    EBEdit = addButton(QStringLiteral("EBEdit"), QStringLiteral("Edit entry|Edit entry for cleanup"),
                       QStringLiteral("edit"), 2040);
    Bevel4 = addBevel(QStringLiteral("Bevel4"));
    EBLargeIcons = addButton(QStringLiteral("EBLargeIcons"), QStringLiteral("Large Icons|View large icons"),
                             QStringLiteral("large-icons"), 3060);
    EBSmallIcons = addButton(QStringLiteral("EBSmallIcons"), QStringLiteral("Small Icons|View small icons"),
                             QStringLiteral("small-icons"), 3070);
    EBList = addButton(QStringLiteral("EBList"), QStringLiteral("List|View list"), QStringLiteral("list"), 3080);
    EBDetails = addButton(QStringLiteral("EBDetails"), QStringLiteral("Details|View Details"),
                          QStringLiteral("details"), 3090);
    EBSplit = addButton(QStringLiteral("EBSplit"), QStringLiteral("Split View|Split View"),
                        QStringLiteral("split-view"), 3100);
    EBSplit->setCheckable(true);
    Bevel2 = addBevel(QStringLiteral("Bevel2"));
    EBBackup = addButton(QStringLiteral("EBBackup"),
                         QStringLiteral("Manage Archives|Manage archives to restore files or remove archive(s)"),
                         QStringLiteral("manage-archives"), 3120);
    EBBackup->setCheckable(true);
    EBStats = addButton(QStringLiteral("EBStats"), QStringLiteral("View Statistics|View Statistics"),
                        QStringLiteral("statistics"), 3110);
    EBExit = addButton(QStringLiteral("EBExit"), QStringLiteral("Exit|Exit Scrubline"), QStringLiteral("exit"), 18000);
    // No hint, so no tooltip, status or What's This text; its accessible name is set by hand
    // below.
    HelpButton = addButton(QStringLiteral("HelpButton"), QString(), QStringLiteral("whats-this"), 0);
    HelpButton->setAccessibleName(QStringLiteral("What's This?"));
    HelpButton->setCheckable(true);
    row->addStretch(1);

    // Exclusive: checking one view button unchecks the others, as the View menu's action group
    // does for its items. Details matches Details1, checked in buildMenus.
    m_viewButtons = new QButtonGroup(this);
    m_viewButtons->setExclusive(true);
    for (QToolButton* b : {EBLargeIcons, EBSmallIcons, EBList, EBDetails}) {
        b->setCheckable(true);
        m_viewButtons->addButton(b);
    }
    EBDetails->setChecked(true);

    // Confirmation starts on, so only EBConfirm shows; Restore shows only in the archive view.
    EBNotConfirm->hide();
    EBDeArchive->hide();
    // Disposal and entry commands wait for a selection or for setup mode.
    for (QToolButton* b : {EBArchive, EBDeArchive, EBRecycle, EBDelete, EBProcess, EBAdd, EBEdit})
        b->setEnabled(false);

    // Passes this as sender, so Setup2Click leaves EBSetup's check alone; the button has already
    // toggled itself.
    connect(EBSetup, &QToolButton::clicked, this, [this] { guarded([this] { Setup2Click(this); }); });
    connect(EBConfirm, &QToolButton::clicked, this, &TForm1::ConfirmDelete1Click);
    connect(EBNotConfirm, &QToolButton::clicked, this, &TForm1::ConfirmDelete1Click);
    connect(EBDelete, &QToolButton::clicked, this, &TForm1::EBDeleteClick);
    connect(EBLargeIcons, &QToolButton::clicked, this, [this] { setViewStyleCommand(ViewStyle::Large); });
    connect(EBSmallIcons, &QToolButton::clicked, this, [this] { setViewStyleCommand(ViewStyle::Small); });
    connect(EBList, &QToolButton::clicked, this, [this] { setViewStyleCommand(ViewStyle::List); });
    connect(EBDetails, &QToolButton::clicked, this, [this] { setViewStyleCommand(ViewStyle::Report); });
    connect(EBSplit, &QToolButton::clicked, this, [this] { EBSplitClick(this); });
    connect(EBBackup, &QToolButton::clicked, this, &TForm1::EBBackupClick);
    connect(EBDeArchive, &QToolButton::clicked, this, &TForm1::EBDeArchiveClick);
    connect(EBStats, &QToolButton::clicked, this, &TForm1::EBStatsClick);
    connect(EBExit, &QToolButton::clicked, this, &TForm1::Exit1Click);
    // Unchecked at once, so the button never stays down while What's This mode runs.
    connect(HelpButton, &QToolButton::clicked, this, [this] {
        HelpButton->setChecked(false);
        QWhatsThis::enterWhatsThisMode();
    });
}

void TForm1::buildLists() {
    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    auto* layout2 = new QVBoxLayout(Panel2);
    layout2->setContentsMargins(0, 0, 0, 0);
    Splitter1 = new QSplitter(Qt::Vertical, Panel2);
    Splitter1->setObjectName(QStringLiteral("Splitter1"));
    Splitter1->setChildrenCollapsible(false);
    layout2->addWidget(Splitter1);

    // All three models share one icon provider; the result model reads the result set m_results.
    m_setupModel = new SetupTableModel(m_icons, this);
    m_resultModel = new ResultTableModel(m_results, m_icons, m_services.locale, this);
    m_zipModel = new ZipTableModel(m_icons, this);

    LVSetup = new TEnhListView(*m_setupModel, m_compare, Splitter1);
    LVSetup->setObjectName(QStringLiteral("LVSetup"));
    ListView = new TEnhListView(*m_resultModel, m_compare, Splitter1);
    ListView->setObjectName(QStringLiteral("ListView"));
    LVSetup->setListName(QStringLiteral("Cleanup entries"));
    ListView->setListName(QStringLiteral("Files found"));
    Splitter1->addWidget(LVSetup);
    Splitter1->addWidget(ListView);
    // Extra height goes to the setup list; the result list keeps its size.
    Splitter1->setStretchFactor(0, 1);
    Splitter1->setStretchFactor(1, 0);
    // Handle 1 is the one between the two lists.
    Splitter1->handle(1)->setStatusTip(QStringLiteral("Setup window is above; Result window is below"));
    // The window starts in view mode, with the result list shown.
    LVSetup->hide();
    // Owned by this window and never referenced again; it keeps m_results' selection in step with
    // the view's selection model, and SizeSummary and UpdateResultButtons read that selection from
    // m_results.
    new ResultSelectionSync(m_results, *m_resultModel, *ListView->selectionModel(), this);

    m_archiveManager = new ArchiveManager(*m_zipModel, m_compare, this);
    // The archive manager is itself the third panel, swapped with Panel2 by EBBackupClick.
    Panel3 = m_archiveManager;
    ZipView = m_archiveManager->zipView();
    Panel3->hide();
    connect(m_archiveManager, &ArchiveManager::ListBox1Click, this, &TForm1::ListBox1Click);
    // Entering the archive list enables Delete and Recycle only when an archive is already chosen;
    // leaving it disables them.
    connect(m_archiveManager, &ArchiveManager::ListBox1Enter, this, [this] {
        if (!m_archiveManager->chosenName().isEmpty())
            setArchiveCommandsEnabled(true);
    });
    connect(m_archiveManager, &ArchiveManager::ListBox1Exit, this, [this] { setArchiveCommandsEnabled(false); });

    connect(Splitter1, &QSplitter::splitterMoved, this, &TForm1::Splitter1Moved);
    connect(ListView, &TEnhListView::columnClicked, this, &TForm1::ListViewColumnClick);
    connect(ListView, &TEnhListView::mouseUp, this, &TForm1::UpdateResultButtons);
    connect(ListView, &TEnhListView::keyUp, this, &TForm1::UpdateResultButtons);
    connect(ListView, &TEnhListView::activated, this, &TForm1::ListViewDblClick);
    // Restore follows the selection of the archive's files, also when the list is emptied or refilled.
    auto followArchiveSelection = [this] { EBDeArchive->setEnabled(!ZipView->selectedRows().isEmpty()); };
    connect(ZipView->selectionModel(), &QItemSelectionModel::selectionChanged, this, followArchiveSelection);
    // setRows({}) in EBBackupClick resets the model without a selection signal; this catches that
    // case.
    connect(m_zipModel, &QAbstractItemModel::modelReset, this, followArchiveSelection);
    connect(ZipView, &TEnhListView::mouseUp, this, &TForm1::UpdateArchiveButtons);
    connect(ZipView, &TEnhListView::keyUp, this, &TForm1::UpdateArchiveButtons);
    connect(LVSetup, &TEnhListView::mouseUp, this, &TForm1::UpdateEntryButtons);
    connect(LVSetup, &TEnhListView::keyUp, this, &TForm1::UpdateEntryButtons);
}

// Menu item helper: an empty hint sets no status tip and a negative image sets no icon.
QAction* TForm1::addItem(QMenu* menu, const QString& name, const QString& caption, const QString& hint, int image) {
    QAction* action = menu->addAction(caption);
    action->setObjectName(name);
    if (!hint.isEmpty())
        action->setStatusTip(hint);
    if (image >= 0)
        action->setIcon(menuBitmap(image));
    return action;
}

void TForm1::buildMenus() {
    QMenuBar* bar = menuBar();
    File1 = bar->addMenu(QStringLiteral("&File"));
    File1->setObjectName(QStringLiteral("File1"));
    // No hint, so hovering it clears the status panel back to the omission status.
    StartCleanUp1 = addItem(File1, QStringLiteral("StartCleanUp1"), QStringLiteral("&Start Scrubline"), QString(), 9);
    File1->addSeparator();
    Add1 = addItem(File1, QStringLiteral("Add1"), QStringLiteral("&Add"), QStringLiteral("Add file for cleanup"), 10);
    Edit1 = addItem(File1, QStringLiteral("Edit1"), QStringLiteral("&Edit"), QString(), 13);
    Remove2 = addItem(File1, QStringLiteral("Remove2"), QStringLiteral("&Remove"), QStringLiteral("Remove selected entry"), 15);
    File1->addSeparator();
    Archive1 = addItem(File1, QStringLiteral("Archive1"), QStringLiteral("&Archive"), QStringLiteral("Archive selected files"), 12);
    Recycle1 = addItem(File1, QStringLiteral("Recycle1"), QStringLiteral("Recycle"),
                       QStringLiteral("Send selected files to Recycle Bin"), 4);
    Delete1 = addItem(File1, QStringLiteral("Delete1"), QStringLiteral("&Delete"), QStringLiteral("Delete selected files"), 15);
    Process2 = addItem(File1, QStringLiteral("Process2"), QStringLiteral("Process"), QStringLiteral("Process selected files"), 20);
    File1->addSeparator();
    Exit1 = addItem(File1, QStringLiteral("Exit1"), QStringLiteral("E&xit"), QStringLiteral("Exit Scrubline"), 16);
    // Entry and disposal items wait for setup mode or a selection, as the toolbar buttons do.
    for (QAction* a : {Add1, Edit1, Remove2, Archive1, Recycle1, Delete1, Process2})
        a->setEnabled(false);

    Setup1 = bar->addMenu(QStringLiteral("&Options"));
    Setup1->setObjectName(QStringLiteral("Setup1"));
    Setup2 = addItem(Setup1, QStringLiteral("Setup2"), QStringLiteral("&Setup"),
                     QStringLiteral("Toggle between Setup & View Mode"), 14);
    Setup1->addSeparator();
    ConfirmDelete1 = addItem(Setup1, QStringLiteral("ConfirmDelete1"), QStringLiteral("&Confirm Delete"),
                             QStringLiteral("Toggle delete confirmation"), 18);
    RunduringWin95Boot1 = addItem(Setup1, QStringLiteral("RunduringWin95Boot1"), QStringLiteral("&Run At Windows Boot"),
                                  QStringLiteral("Toggle to run Scrubline during Windows95 startup"), -1);
    Office97Buttons = addItem(Setup1, QStringLiteral("Office97Buttons"), QStringLiteral("Office 97 Buttons"), QString(), -1);
    Setup1->addSeparator();
    SaveSettingsatExit1 = addItem(Setup1, QStringLiteral("SaveSettingsatExit1"), QStringLiteral("Save Settings On &Exit"),
                                  QStringLiteral("Save settings on Scrubline exit"), -1);
    // These start with the defaults below; LoadSettings sets Boot, Confirm, Office97 and Save from
    // the stored settings.
    for (QAction* a : {Setup2, ConfirmDelete1, RunduringWin95Boot1, Office97Buttons, SaveSettingsatExit1})
        a->setCheckable(true);
    ConfirmDelete1->setChecked(true);
    Office97Buttons->setChecked(true);
    SaveSettingsatExit1->setChecked(true);
    // The schedule item exists only when a schedule service was supplied; its dialog runs modal on
    // the stack.
    if (m_services.schedule) {
        QAction* schedule = addItem(Setup1, QStringLiteral("Schedule1"), QStringLiteral("Clean on a Sc&hedule..."),
                                    QStringLiteral("Clean the start-up entries daily, weekly or monthly"), -1);
        connect(schedule, &QAction::triggered, this, [this] {
            ScheduleDialog dialog(*m_services.schedule, this);
            dialog.exec();
        });
    }

    View2 = bar->addMenu(QStringLiteral("&View"));
    View2->setObjectName(QStringLiteral("View2"));
    Largeicons1 = addItem(View2, QStringLiteral("Largeicons1"), QStringLiteral("Lar&ge Icons"), QString(), 0);
    SmallIcons1 = addItem(View2, QStringLiteral("SmallIcons1"), QStringLiteral("S&mall Icons"), QString(), 1);
    List1 = addItem(View2, QStringLiteral("List1"), QStringLiteral("&List"), QString(), 2);
    Details1 = addItem(View2, QStringLiteral("Details1"), QStringLiteral("&Details"), QString(), 3);
    auto* styles = new QActionGroup(this);
    for (QAction* a : {Largeicons1, SmallIcons1, List1, Details1}) {
        a->setCheckable(true);
        styles->addAction(a);
    }
    Details1->setChecked(true);
    View2->addSeparator();
    ArrangeIcons1 = View2->addMenu(QStringLiteral("&Arrange Icons"));
    ArrangeIcons1->setObjectName(QStringLiteral("ArrangeIcons1"));
    auto* arrange = new QActionGroup(this);
    const QStringList arrangeCaptions = {QStringLiteral("by &Name"), QStringLiteral("by E&xtension"),
                                         QStringLiteral("by &Location"), QStringLiteral("by &Size"),
                                         QStringLiteral("by &Date"), QStringLiteral("by &Time")};
    const QStringList arrangeNames = {QStringLiteral("Name1"), QStringLiteral("byExtension1"),
                                      QStringLiteral("byLocation1"), QStringLiteral("bySize1"),
                                      QStringLiteral("byDate1"), QStringLiteral("byTime1")};
    // Each item's index is the column arrangeBy sorts by, so the caption and name lists must keep
    // the same order and length.
    for (int column = 0; column < arrangeCaptions.size(); ++column) {
        QAction* a = addItem(ArrangeIcons1, arrangeNames[column], arrangeCaptions[column], QString(), -1);
        a->setCheckable(true);
        arrange->addAction(a);
        m_arrangeItems << a;
        connect(a, &QAction::triggered, this, [this, column] { arrangeBy(column); });
    }
    // "by Name" is column 0, the sort sortResultsByName asks for.
    m_arrangeItems.first()->setChecked(true);
    View2->addSeparator();
    SplitView1 = addItem(View2, QStringLiteral("SplitView1"), QStringLiteral("Split &View"), QString(), 7);
    SplitView1->setCheckable(true);
    Statstics1 = addItem(View2, QStringLiteral("Statstics1"), QStringLiteral("&Statistics"), QString(), 19);
    LeftOut1 = addItem(View2, QStringLiteral("LeftOut1"), QStringLiteral("Left &Out..."),
                       QStringLiteral("What the last cleanup run left out"), -1);

    Help1 = bar->addMenu(QStringLiteral("&Help"));
    Help1->setObjectName(QStringLiteral("Help1"));
    Contents1 = addItem(Help1, QStringLiteral("Contents1"), QStringLiteral("&Contents"), QStringLiteral("Open help file"), 6);
    Contents1->setShortcut(Qt::Key_F1);
    WhatsThis1 = addItem(Help1, QStringLiteral("WhatsThis1"), QStringLiteral("&What's This?"), QString(), 8);
    // F1 opens the contents and Shift+F1 What's This mode.
    WhatsThis1->setShortcut(Qt::SHIFT | Qt::Key_F1);
    Help1->addSeparator();
    Internet1 = Help1->addMenu(QStringLiteral("Internet"));
    Internet1->setObjectName(QStringLiteral("Internet1"));
    EMailSupport1 = addItem(Internet1, QStringLiteral("EMailSupport1"), QStringLiteral("E-Mail Tech Support"),
                            QStringLiteral("Send an e-mail to Velloran Software"), 21);
    HomePage1 = addItem(Internet1, QStringLiteral("HomePage1"), QStringLiteral("Velloran Software &Home Page"),
                        QStringLiteral("Visit the Velloran Software Internet Home Page."), 23);
    Internet1->addSeparator();
    Renovo1 = addItem(Internet1, QStringLiteral("Renovo1"), QStringLiteral("Renovo!"),
                      QStringLiteral("Check for updates to Scrubline"), -1);
    About1 = addItem(Help1, QStringLiteral("About1"), QStringLiteral("&About..."), QStringLiteral("View about box"), -1);

    // Both reach EBDeleteClick, which removes entries or deletes files according to the focused
    // list.
    connect(Remove2, &QAction::triggered, this, &TForm1::EBDeleteClick);
    connect(Delete1, &QAction::triggered, this, &TForm1::EBDeleteClick);
    connect(Exit1, &QAction::triggered, this, &TForm1::Exit1Click);
    connect(Setup2, &QAction::triggered, this, [this] { guarded([this] { Setup2Click(Setup2); }); });
    connect(ConfirmDelete1, &QAction::triggered, this, &TForm1::ConfirmDelete1Click);
    // Triggering flips the check first, so ApplyButtonStyle reads the new state.
    connect(Office97Buttons, &QAction::triggered, this, &TForm1::ApplyButtonStyle);
    connect(RunduringWin95Boot1, &QAction::triggered, this, &TForm1::RunduringWin95Boot1Click);
    connect(Statstics1, &QAction::triggered, this, &TForm1::EBStatsClick);
    connect(Largeicons1, &QAction::triggered, this, [this] { setViewStyleCommand(ViewStyle::Large); });
    connect(SmallIcons1, &QAction::triggered, this, [this] { setViewStyleCommand(ViewStyle::Small); });
    connect(List1, &QAction::triggered, this, [this] { setViewStyleCommand(ViewStyle::List); });
    connect(Details1, &QAction::triggered, this, [this] { setViewStyleCommand(ViewStyle::Report); });
    connect(SplitView1, &QAction::triggered, this, [this] { EBSplitClick(SplitView1); });
    connect(Contents1, &QAction::triggered, this, &TForm1::Contents1Click);
    connect(WhatsThis1, &QAction::triggered, this, [] { QWhatsThis::enterWhatsThisMode(); });
    connect(About1, &QAction::triggered, this, &TForm1::About1Click);
    connect(EMailSupport1, &QAction::triggered, this, [this] {
        // Without a hand-off service the internet items do nothing.
        if (m_handOff)
            m_handOff->EMailSupport1Click(this);
    });
    connect(HomePage1, &QAction::triggered, this, [this] {
        if (m_handOff)
            m_handOff->HomePage1Click(this);
    });
    connect(Renovo1, &QAction::triggered, this, [this] {
        // A true result from the hand-off closes the window through Exit1Click.
        if (m_handOff && m_handOff->Renovo1Click(this))
            Exit1Click();
    });
}

// One popup for both lists; PopupMenu1Popup shows, hides and enables its items by focus each time
// it opens.
void TForm1::buildPopup() {
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    View1 = addItem(PopupMenu1, QStringLiteral("View1"), QStringLiteral("&Open"), QStringLiteral("View/Execute selected file"), 5);
    N4 = PopupMenu1->addSeparator();
    N4->setObjectName(QStringLiteral("N4"));
    Zip1 = addItem(PopupMenu1, QStringLiteral("Zip1"), QStringLiteral("&Archive"), QStringLiteral("Archive selected files"), 11);
    RecycleBin1 = addItem(PopupMenu1, QStringLiteral("RecycleBin1"), QStringLiteral("&Recycle"),
                          QStringLiteral("Send selected files to Recycle Bin"), 4);
    Delete2 = addItem(PopupMenu1, QStringLiteral("Delete2"), QStringLiteral("&Delete"), QStringLiteral("Delete selected files"), 15);
    Process1 = addItem(PopupMenu1, QStringLiteral("Process1"), QStringLiteral("&Process"), QStringLiteral("Process selected files"), 20);
    N5 = PopupMenu1->addSeparator();
    N5->setObjectName(QStringLiteral("N5"));
    // Always hidden here; nothing below shows it.
    N5->setVisible(false);
    Edit2 = addItem(PopupMenu1, QStringLiteral("Edit2"), QStringLiteral("&Edit"), QStringLiteral("Edit entry"), 13);
    Add2 = addItem(PopupMenu1, QStringLiteral("Add2"), QStringLiteral("&Add"), QStringLiteral("Add entry"), 10);
    N6 = PopupMenu1->addSeparator();
    N6->setObjectName(QStringLiteral("N6"));
    Remove1 = addItem(PopupMenu1, QStringLiteral("Remove1"), QStringLiteral("&Remove"), QStringLiteral("Remove entry"), 15);

    connect(PopupMenu1, &QMenu::aboutToShow, this, &TForm1::PopupMenu1Popup);
    connect(View1, &QAction::triggered, this, &TForm1::ListViewDblClick);
    connect(Delete2, &QAction::triggered, this, &TForm1::EBDeleteClick);
    connect(Remove1, &QAction::triggered, this, &TForm1::EBDeleteClick);
    for (TEnhListView* list : {LVSetup, ListView})
        connect(list, &TEnhListView::contextMenuRequested, PopupMenu1, [this](const QPoint& at) { PopupMenu1->popup(at); });
}

void TForm1::buildStatusBar() {
    QStatusBar* bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(false);
    // Starts 300 pixels wide; resizeEvent then keeps it at two thirds of the outer width.
    StatusPanel0 = new StatusPanel(QString(), bar);
    StatusPanel0->setObjectName(QStringLiteral("StatusPanel0"));
    StatusPanel0->setFixedWidth(300);
    // 200 pixels where the window leaves them; in a narrower window the rest of the bar.
    StatusPanel1 = new StatusPanel(QStringLiteral("Ready"), bar);
    StatusPanel1->setObjectName(QStringLiteral("StatusPanel1"));
    StatusPanel1->setMaximumWidth(200);
    bar->addWidget(StatusPanel0);
    bar->addWidget(StatusPanel1, 1);
}

void TForm1::buildKeys() {
    // Registers a window-wide shortcut whose handler runs only while Panel1 is enabled, or at any
    // time when duringWork is true.
    auto key = [this](const QKeySequence& sequence, void (TForm1::*handler)(), bool duringWork) {
        auto* shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, handler, duringWork] {
            // While the progress window has disabled the controls, a run or disposal is in progress:
            // only Esc may reach it, never a second disposal on the list being worked on.
            if (duringWork || Panel1->isEnabled())
                (this->*handler)();
        });
    };
    // The Delete key is the Delete command: where the toolbar's is disabled, the key does nothing.
    auto* deleteKey = new QShortcut(QKeySequence(Qt::Key_Delete), this);
    // Kept apart from the helper because it also needs EBDelete enabled, so the key follows the
    // button.
    deleteKey->setContext(Qt::WindowShortcut);
    connect(deleteKey, &QShortcut::activated, this, [this] {
        if (Panel1->isEnabled() && EBDelete->isEnabled())
            EBDeleteClick();
    });
    // Ctrl+A is blocked during work; Esc is allowed so it can abort the run.
    key(QKeySequence(Qt::CTRL | Qt::Key_A), &TForm1::selectAllRows, false);
    key(QKeySequence(Qt::Key_Escape), &TForm1::EBAbortClick, true);
}

bool TForm1::event(QEvent* event) {
    // Status tips go to DisplayHint and are consumed, so the status bar's own message line never
    // shows them.
    if (event->type() == QEvent::StatusTip) {
        DisplayHint(static_cast<QStatusTipEvent*>(event)->tip());
        return true;
    }
    if (event->type() == QEvent::WhatsThisClicked) {
        const QString link = static_cast<QWhatsThisClickedEvent*>(event)->href();
        if (link.startsWith(QLatin1String("help:"))) {
            // Strips "help:": "help:3010" gives topic 3010, and text that is not a number gives 0.
            showHelpTopic(link.mid(5).toInt());
            return true;
        }
    }
    // Queued, so the start-up work runs after this event is handled; FormActivate checks Activated
    // itself, so several queued calls do the work once.
    if (event->type() == QEvent::WindowActivate && !MyGlobals.Activated)
        QMetaObject::invokeMethod(this, &TForm1::FormActivate, Qt::QueuedConnection);
    return QMainWindow::event(event);
}

// Only the first show loads settings; later shows, such as after a minimise, do nothing here.
void TForm1::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    guarded([this] { FormShow(); });
    // A desktop may keep a window started at login from becoming active; the start-up work must not
    // wait for the first click.
    if (!MyGlobals.Activated)
        QMetaObject::invokeMethod(this, &TForm1::FormActivate, Qt::QueuedConnection);
}

// Settings first, so MyGlobals.Split and SplitLoc are known. EBSplitClick gets this as sender, so
// it keeps the check just set instead of flipping it.
void TForm1::FormShow() {
    LoadSettings();
    if (MyGlobals.Split) {
        EBSplit->setChecked(true);
        EBSplitClick(this);
    }
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QMainWindow::resizeEvent(event);
    // Two thirds of the outer frame width, e.g. 600 gives 400; the right panel takes the rest up
    // to its 200-pixel maximum.
    StatusPanel0->setFixedWidth(m_frame->bounds().width() * 2 / 3);
}

void TForm1::closeEvent(QCloseEvent* event) {
    // The help window has no parent, so it would stay open after the main window.
    if (m_help)
        m_help->close();
    // Guarded, so a failure to save shows an error and the window still closes.
    guarded([this] { SaveSettings(); });
    event->accept();
}

void TForm1::FormActivate() {
    if (MyGlobals.Activated)
        return;
    // Set before the run, so an activation during the start-up run cannot start it a second time.
    MyGlobals.Activated = true;
    // The start-up run happens only with the start-up switch; otherwise activation just marks the
    // window activated.
    if (startupSwitch())
        guarded([this] { m_flow->runStartup(); });
    if (isMinimized())
        showNormal();
}

// Only std::exception is caught; anything else passes on to the caller.
void TForm1::guarded(const std::function<void()>& command) {
    try {
        command();
    } catch (const std::exception& error) {
        AppException(QString::fromUtf8(error.what()));
    }
}

void TForm1::AppException(const QString& text) {
    // A start-up run nobody stopped is unattended from the first show to the closing of the window.
    if (startupSwitch() && !MyGlobals.Run.Aborted) {
        m_flow->keepError(text);
        return;
    }
    m_services.prompts.showError(boxOwner(), errorBoxText(text));
}

void TForm1::DisplayHint(const QString& hint) {
    // Leaving a menu clears its hint; what the last run left out comes back.
    StatusPanel0->setText(hint.isEmpty() ? m_flow->omissionStatus() : longHint(hint));
}

void TForm1::LoadSettings() {
    QStringList notices;
    // Notices about damaged settings come back through the list and are reported only at the end.
    m_settings = m_services.settings.LoadSettings(&notices);
    const SettingsModel& s = m_settings;
    applyConfirm(s.Confirm);
    EBRecycle->setVisible(s.Recycle);
    RunduringWin95Boot1->setChecked(s.Boot);
    MyGlobals.Split = s.Split;
    MyGlobals.Stats = s.Stats;
    // Outer bounds, frame included; FrameBounds moves or shrinks them onto a screen and fixes the
    // client size once the frame is known.
    m_frame->setBounds(QRect(s.Left, s.Top, s.Width, s.Height));
    MyGlobals.SplitLoc = s.SplitLoc;
    // A missing style keeps the Details view set while building.
    if (s.Style)
        setViewStyleCommand(*s.Style);
    if (s.ZipStyle)
        ZipView->setViewStyle(*s.ZipStyle);
    // Column widths are applied only for as many columns as the stored lists hold; columns beyond
    // them keep their widths.
    m_setupModel->setEntries(s.Entries);
    for (int c = 0; c < int(s.ResultColumns.size()); ++c)
        ListView->setColumnWidth(c, s.ResultColumns[c]);
    for (int c = 0; c < int(s.ZipColumns.size()); ++c)
        ZipView->setColumnWidth(c, s.ZipColumns[c]);
    for (int c = 0; c < int(s.SetupColumns.size()); ++c)
        LVSetup->setColumnWidth(c, s.SetupColumns[c]);
    SaveSettingsatExit1->setChecked(s.Save);
    Office97Buttons->setChecked(s.Office97);
    // Called after the check is set, since setChecked does not trigger the action.
    ApplyButtonStyle();
    // Damaged settings were kept aside and replaced; the user hears of it once the window is filled.
    for (const QString& notice : notices)
        AppException(notice);
}

bool TForm1::startupSwitch() const {
    static const QStringList switches = {QStringLiteral("-a"), QStringLiteral("-A"), QStringLiteral("/a"),
                                         QStringLiteral("/A")};
    // Only the first argument counts: ["-a"] and ["/A"] give true, ["x", "-a"] and no arguments
    // give false.
    return !m_services.arguments.isEmpty() && switches.contains(m_services.arguments.first());
}

void TForm1::SaveSettings() {
    // Starts from the loaded settings and overlays what the window holds, so fields the window
    // never touches keep their loaded values.
    SettingsModel s = m_settings;
    s.Confirm = ConfirmDelete1->isChecked();
    s.Boot = RunduringWin95Boot1->isChecked();
    s.Office97 = Office97Buttons->isChecked();
    s.Save = SaveSettingsatExit1->isChecked();
    s.Stats = MyGlobals.Stats;
    s.Entries = m_setupModel->entries();
    s.Split = EBSplit->isChecked();
    s.SplitLoc = MyGlobals.SplitLoc;
    const QRect bounds = m_frame->bounds();
    s.Left = bounds.x();
    s.Top = bounds.y();
    s.Width = bounds.width();
    s.Height = bounds.height();
    s.Style = ListView->viewStyle();
    s.ZipStyle = ZipView->viewStyle();
    // Only as many column widths are saved as the loaded lists held.
    for (int c = 0; c < int(s.ResultColumns.size()); ++c)
        s.ResultColumns[c] = ListView->columnWidth(c);
    for (int c = 0; c < int(s.ZipColumns.size()); ++c)
        s.ZipColumns[c] = ZipView->columnWidth(c);
    for (int c = 0; c < int(s.SetupColumns.size()); ++c)
        s.SetupColumns[c] = LVSetup->columnWidth(c);
    // The terminal front end may have changed the stored settings since they were loaded: what the window
    // did not change stays as stored, and its counts are added.
    const SettingsMerge merge(m_settings, s);
    EntryConflictChoice choice = EntryConflictChoice::MergeAdditions;
    // The question is asked only when this window changed the entries and the freshly read stored
    // entries conflict with that change; otherwise additions are merged.
    if (s.Entries != m_settings.Entries && merge.entriesConflict(m_services.settings.LoadSettings()))
        choice = askEntryConflict();
    // The stored settings are read again inside changeSettings and replaced by the merge of them
    // with this window's changes.
    m_services.settings.changeSettings([&](SettingsModel& stored) { stored = merge.merged(stored, choice); });
    // The next save compares against what was just written, not against the first load.
    m_settings = s;
}

EntryConflictChoice TForm1::askEntryConflict() {
    // Enter, pressed without reading, drops neither side, as closing the box does.
    constexpr int kMergeAdditions = 2;
    const int chosen = m_services.prompts.choose(
        this,
        QStringLiteral("The cleanup entries were changed by another program while Scrubline was open, and you "
                       "changed them here too.\n\nKeep the entries of this window, keep the stored entries, or "
                       "keep the stored entries and add the ones you added here?"),
        {QStringLiteral("Keep &Mine"), QStringLiteral("Keep &Stored"), QStringLiteral("Merge &Additions")},
        kMergeAdditions);
    // The box returns the index of the button pressed: 0 Keep Mine, 1 Keep Stored, 2 Merge
    // Additions, the default.
    switch (chosen) {
    case 0: return EntryConflictChoice::KeepMine;
    case 1: return EntryConflictChoice::KeepStored;
    default: return EntryConflictChoice::MergeAdditions;  // a closed box drops neither side
    }
}

bool TForm1::confirmOn() const { return ConfirmDelete1->isChecked(); }

bool TForm1::archiveViewOn() const { return EBBackup->isChecked(); }

// Exactly one of the two confirm buttons shows; the menu item's check and icon follow the state.
void TForm1::applyConfirm(bool on) {
    EBConfirm->setVisible(on);
    EBNotConfirm->setVisible(!on);
    ConfirmDelete1->setChecked(on);
    ConfirmDelete1->setIcon(menuBitmap(on ? 18 : 17));
}

// A hidden EBConfirm means confirmation is off now, so the click turns it on, and the reverse.
void TForm1::ConfirmDelete1Click() { applyConfirm(EBConfirm->isHidden()); }

// Triggering the action flips its check and, through its connection, runs ApplyButtonStyle.
void TForm1::Office97ButtonsClick() { Office97Buttons->trigger(); }

void TForm1::ApplyButtonStyle() {
    const bool flat = Office97Buttons->isChecked();
    // Bevel4 and Bevel5 stay visible in both styles.
    for (QFrame* bevel : {Bevel1, Bevel2, Bevel3})
        bevel->setVisible(flat);
    for (QToolButton* button : m_buttons)
        button->setAutoRaise(flat);
}

void TForm1::Setup2Click(QObject* sender) {
    // Setup mode and the archive view cannot both be on, so the archive view is left first.
    if (EBBackup->isChecked()) {
        EBBackup->setChecked(false);
        EBBackupClick();
    }
    if (!LVSetup->isHidden()) {
        ListView->show();
        LVSetup->hide();
        // The Delete button's help number follows the list it acts on: 2011 in view mode, 2020 in
        // setup mode.
        EBDelete->setProperty(HelpNumber, 2011);
    } else {
        LVSetup->show();
        ListView->hide();
        EBDelete->setProperty(HelpNumber, 2020);
    }
    // True when the setup list is the one now shown.
    const bool setup = !LVSetup->isHidden();
    Setup2->setChecked(setup);
    EBAdd->setEnabled(setup);
    Add1->setEnabled(setup);
    for (QAction* a : {Edit1, Remove2})
        a->setEnabled(false);
    EBEdit->setEnabled(false);
    // The selection in the list just shown is not known yet, so edit and disposal commands stay
    // off until the next mouse or key event updates them.
    m_flow->setDisposalCommandsEnabled(false);
    // The menu's click leaves the toolbar button unchecked, so it is synced here; a click on the
    // button has already toggled it.
    if (sender == Setup2)
        EBSetup->setChecked(setup);
}

void TForm1::EBSplitClick(QObject* sender) {
    // The menu item does not toggle the button, so it is flipped here; a click on the button has
    // already flipped it.
    if (sender == SplitView1)
        EBSplit->setChecked(!EBSplit->isChecked());
    if (EBSplit->isChecked()) {
        SplitView1->setChecked(true);
        EBAdd->setEnabled(true);
        Add1->setEnabled(true);
        EBSetup->setEnabled(false);
        Setup2->setEnabled(false);
        LVSetup->show();
        ListView->show();
        // Activated first so that the splitter's height takes both lists into account before the
        // sizes are set.
        if (centralWidget()->layout())
            centralWidget()->layout()->activate();
        const int room = Splitter1->height() - Splitter1->handleWidth();
        // The result list gets its stored height and the setup list the rest. e.g. room 395
        // (height 400, handle 5) and SplitLoc 120 give {275, 120}; a SplitLoc above the room
        // leaves the setup list at 0.
        Splitter1->setSizes({qMax(0, room - MyGlobals.SplitLoc), MyGlobals.SplitLoc});
    } else {
        SplitView1->setChecked(false);
        EBAdd->setEnabled(false);
        Add1->setEnabled(false);
        EBSetup->setEnabled(true);
        Setup2->setEnabled(true);
        // Setup2Click toggles the lists. With EBSetup checked, hiding LVSetup lets the toggle show
        // it again and hide the results. Unchecked, LVSetup is still visible and the toggle hides
        // it. Either way the mode ends as EBSetup says.
        if (EBSetup->isChecked())
            LVSetup->hide();
        Setup2Click(this);
    }
}

// The result list's height becomes the split location EBSplitClick gives back to the lower pane.
void TForm1::Splitter1Moved() { MyGlobals.SplitLoc = ListView->height(); }

void TForm1::EBBackupClick() {
    // The archive manager shows its own panel; the lists of Panel2 and split view rest meanwhile.
    const bool on = EBBackup->isChecked();
    // Emptying the rows resets the model, which disables Restore through followArchiveSelection.
    m_zipModel->setRows({});
    EBDeArchive->setVisible(on);
    EBArchive->setVisible(!on);
    Panel3->setVisible(on);
    Panel2->setVisible(!on);
    Panel2->setEnabled(!on);
    EBSplit->setEnabled(!on);
    SplitView1->setEnabled(!on);
    // The check state is already set, so setViewStyleCommand targets the list now in front and its
    // buttons mirror that list's style.
    const TEnhListView* front = on ? ZipView : ListView;
    setViewStyleCommand(front->viewStyle());
    if (!on)
        UpdateResultButtons();
    m_flow->setDisposalCommandsEnabled(false);
    for (QAction* a : {Add1, Edit1, Remove2})
        a->setEnabled(false);
    EBAdd->setEnabled(false);
    EBEdit->setEnabled(false);
    // Archive names are read again from the store each time the view is entered or left.
    m_archiveManager->setArchiveNames(m_services.archives.listNames());
}

void TForm1::setArchiveCommandsEnabled(bool enabled) {
    for (QToolButton* b : {EBDelete, EBRecycle})
        b->setEnabled(enabled);
    for (QAction* a : {Delete1, Recycle1})
        a->setEnabled(enabled);
}

// Lists the files of the chosen archive. A name the store cannot resolve to a Windows path leaves
// everything as it was.
void TForm1::ListBox1Click() {
    const QString name = m_archiveManager->chosenName();
    const std::optional<QString> archive = m_services.archives.windowsPathOf(name);
    if (!archive)
        return;
    setArchiveCommandsEnabled(true);
    setBusy(true);
    // Set before reading, so chosenArchive and the progress name already point at this archive.
    m_zipFilename = *archive;
    QList<QStringList> rows;
    auto read = ZipDirectory::read(m_services.archives.hostPathOf(m_zipFilename).value_or(QString()));
    // The read gives either the archive's entries or the reason it failed; on failure the list
    // stays empty.
    if (const auto* entries = std::get_if<QList<ZipDirEntry>>(&read)) {
        for (const ZipDirEntry& entry : *entries)
            rows.append(zipViewRow(entry, m_services.locale));
    }
    m_zipModel->setRows(rows);
    UpdateArchiveButtons();
    // The busy cursor is restored before any message, so the box is not shown with a wait cursor.
    setBusy(false);
    if (const auto* why = std::get_if<QString>(&read))
        m_zipProgress->message(1, common::shownText(m_zipFilename + QStringLiteral(": ") + *why));
}

void TForm1::EBDeArchiveClick() {
    // Restore acts on the selected files of the archive listed; with none there is nothing to restore.
    if (ZipView->selectedRows().isEmpty())
        return;
    setBusy(true);
    const QString fileName = m_zipFilename.section(QLatin1Char('\\'), -1);
    const ExtractFolders folders(m_services.fileSystem);
    int options = 0;
    QString baseHost;
    {
        TDeArchive dialog(
            fileName, m_extrBaseDir, folders, [this](int panel, const QString& text) { setStatusText(panel, text); },
            [this](const QString& text) { m_services.prompts.showError(this, text); }, frameGeometry(), this);
        dialog.exec();
        if (dialog.result() == QDialog::Accepted) {
            m_extrBaseDir = dialog.ExtrBaseDir();
            options = dialog.ExtrOptions();
            baseHost = dialog.extrBaseHostPath();
        }
    }
    // Extraction runs only when the dialog was accepted, which alone sets baseHost, and left
    // "Extracting files..." in the right panel.
    if (StatusPanel1->text() == QLatin1String("Extracting files...") && !baseHost.isEmpty()) {
        QStringList specs;
        for (int row : ZipView->selectedRows())
            specs << m_zipModel->cellText(row, 6) + m_zipModel->cellText(row, 0);
        showProgress();
        // Every problem comes back in the report and is shown once, after the progress window is gone.
        ProgressOnly events(*m_zipProgress);
        ZipExtractor extractor(events);
        const ExtractReport report = extractor.extract(
            {m_services.archives.hostPathOf(m_zipFilename).value_or(QString()), baseHost, specs, options});
        hideProgress();
        // Judges the report against the number of files asked for; an incomplete restore shows a
        // plain message when the report lists no problems and an error box when it does.
        const RestoreOutcome outcome(report, int(specs.size()));
        setStatusText(StatusRight, outcome.statusText());
        // A single space blanks the left panel.
        setStatusText(StatusLeft, QStringLiteral(" "));
        if (!outcome.complete()) {
            setBusy(false);
            if (report.problems.isEmpty())
                m_services.prompts.showMessage(this, outcome.boxText());
            else
                m_services.prompts.showError(this, outcome.boxText());
            return;
        }
    }
    setBusy(false);
}

void TForm1::setViewStyleCommand(ViewStyle style) {
    // Acts on the archive list in the archive view, otherwise on the result list; the setup list's
    // style is never changed here.
    TEnhListView* target = archiveViewOn() ? ZipView : ListView;
    target->setViewStyle(style);
    QToolButton* button = EBDetails;
    QAction* item = Details1;
    switch (style) {
    case ViewStyle::Large:
        button = EBLargeIcons;
        item = Largeicons1;
        break;
    case ViewStyle::Small:
        button = EBSmallIcons;
        item = SmallIcons1;
        break;
    case ViewStyle::List:
        button = EBList;
        item = List1;
        break;
    case ViewStyle::Report:
        break;
    }
    // The button and item groups are exclusive, so checking these unchecks the rest; Report keeps
    // the Details defaults.
    button->setChecked(true);
    item->setChecked(true);
}

void TForm1::arrangeBy(int column) {
    // Sorts ascending by the column; column must be 0 to 5, one per Arrange item.
    ListView->sortBy(column, true);
    m_arrangeItems.at(column)->setChecked(true);
}

void TForm1::ListViewColumnClick(int column) {
    // The view sorts on a header click itself; only the Arrange check follows, and only for the
    // six columns that have an item.
    if (column >= 0 && column < m_arrangeItems.size())
        m_arrangeItems.at(column)->setChecked(true);
}

QString TForm1::SizeSummary() const {
    // 64-bit sums: lists of more than 2 GB are common.
    qint64 all = 0;
    qint64 selected = 0;
    for (int row = 0; row < m_results.count(); ++row) {
        const qint64 size = m_results.at(row).size;
        all += size;
        if (m_results.isSelected(row))
            selected += size;
    }
    auto kilo = [this](qint64 bytes) {
        // Two fixed decimals with '.' whatever the locale; the whole part is then grouped by the
        // locale and joined with its decimal point. e.g. 1536000 bytes give "1500.00" and then
        // "1,500.00" where the locale groups with commas.
        const QString fixed = QString::number(double(bytes) / 1024.0, 'f', 2);
        const qsizetype point = fixed.indexOf(QLatin1Char('.'));
        const qint64 whole = fixed.left(point).toLongLong();
        QString grouped = m_services.locale.formatGrouped(whole);
        // "-0.50" parses to a whole part of 0 and loses its sign, so the sign is put back.
        if (whole == 0 && fixed.startsWith(QLatin1Char('-')))
            grouped.prepend(QLatin1Char('-'));
        return grouped + m_services.locale.decimalPoint() + fixed.mid(point + 1);
    };
    // e.g. " (3.00k of 12.50k)", appended to the selection count.
    return QStringLiteral(" (%1k of %2k)").arg(kilo(selected), kilo(all));
}

void TForm1::UpdateResultButtons() {
    // Edit belongs to the setup list, so it stays off while the results are worked with.
    EBEdit->setEnabled(false);
    Edit1->setEnabled(false);
    const int n = m_results.selectedCount();
    const int total = m_results.count();
    m_flow->setDisposalCommandsEnabled(n > 0);
    setStatusText(StatusRight, QStringLiteral("Selected: %1 of %2").arg(n).arg(total) + SizeSummary());
}

void TForm1::UpdateArchiveButtons() {
    const int n = int(ZipView->selectedRows().size());
    EBDeArchive->setEnabled(n > 0);
    setStatusText(StatusRight, QStringLiteral("Selected: %1 of %2").arg(n).arg(m_zipModel->rowCount()));
}

void TForm1::UpdateEntryButtons() {
    // Delete and Remove follow any selection; Edit also needs the setup list to hold focus.
    const bool any = !LVSetup->selectedRows().isEmpty();
    Edit1->setEnabled(any);
    EBEdit->setEnabled(any);
    EBDelete->setEnabled(any);
    Remove2->setEnabled(any);
    if (!LVSetup->hasListFocus()) {
        Edit1->setEnabled(false);
        EBEdit->setEnabled(false);
    }
}

void TForm1::ListViewDblClick() {
    if (m_results.selectedCount() == 0)
        return;
    // Opens the first selected file; a path without a host form, or no opener service, does
    // nothing.
    const QString path = m_results.at(m_results.selectedRows().first()).fullPath();
    const std::optional<QString> host = m_services.fileSystem.hostPath(path);
    if (host && m_services.openFile)
        m_services.openFile(*host);
}

void TForm1::bindEntryCommands() {
    m_wizardDialogs = std::make_unique<SystemWizardDialogs>();
    const common::FileSystem& files = m_services.fileSystem;
    // The lambda holds a reference to the service's file system for as long as the icon provider
    // uses it.
    m_icons.setDriveTypes([&files](const QString& root) { return files.driveType(root); });
    connect(EBAdd, &QToolButton::clicked, this, &TForm1::EBAddClick);
    connect(EBEdit, &QToolButton::clicked, this, &TForm1::LVSetupDblClick);
    for (QAction* add : {Add1, Add2})
        connect(add, &QAction::triggered, this, &TForm1::EBAddClick);
    for (QAction* edit : {Edit1, Edit2})
        connect(edit, &QAction::triggered, this, &TForm1::LVSetupDblClick);
    connect(LVSetup, &TEnhListView::activated, this, &TForm1::LVSetupDblClick);
}

void TForm1::EBAddClick() {
    // The wizard reads AddMode through its host, so it must be set before showWizard.
    MyGlobals.AddMode = true;
    showWizard();
}

void TForm1::LVSetupDblClick() {
    // Editing needs a selected row; without one the command does nothing.
    if (LVSetup->selectedRows().isEmpty())
        return;
    MyGlobals.AddMode = false;
    showWizard();
}

void TForm1::showWizard() {
    const QList<int> selected = LVSetup->selectedRows();  // in row order
    const std::optional<int> first = selected.isEmpty() ? std::nullopt : std::optional<int>(selected.first());
    guarded([&] {
        // The wizard runs modal on the stack and writes its row into the setup model on Finish; an
        // exception from it is shown through guarded.
        TForm2 wizard(EntryWizardHost{*m_setupModel, first, MyGlobals.AddMode, frameGeometry(),
                                      Office97Buttons->isChecked(), m_services.fileSystem, *m_wizardDialogs,
                                      [this](int number) { showHelpTopic(number); }, m_services.reachGuard},
                      this);
        wizard.exec();
    });
}

void TForm1::PopupMenu1Popup() {
    const bool setupFocused = LVSetup->hasListFocus();
    const bool resultsFocused = ListView->hasListFocus();
    const bool deleteOn = EBDelete->isEnabled();
    // Entry items show only when the setup list has focus, file items only when the result list
    // has it, so the same popup serves both lists.
    for (QAction* a : {Add2, Edit2, Remove1, N6})
        a->setVisible(setupFocused);
    Remove1->setEnabled(deleteOn);
    Remove2->setEnabled(deleteOn);
    Edit2->setEnabled(!LVSetup->selectedRows().isEmpty());
    for (QAction* a : {View1, N4, Delete2, Process1, Zip1, RecycleBin1})
        a->setVisible(resultsFocused);
    // The file items follow the Delete button's state; Edit needs a selected entry.
    for (QAction* a : {Delete2, View1, Zip1, Process1, RecycleBin1})
        a->setEnabled(deleteOn);
    // The default action, run on a double-click, follows the focused list; with neither focused
    // there is none.
    if (setupFocused)
        PopupMenu1->setDefaultAction(Edit2);
    else if (resultsFocused)
        PopupMenu1->setDefaultAction(View1);
    else
        PopupMenu1->setDefaultAction(nullptr);
}

void TForm1::EBDeleteClick() {
    // In the setup list, Delete removes the selected entries and turns the entry commands off
    // until the next selection.
    if (LVSetup->hasListFocus()) {
        m_setupModel->removeRows(LVSetup->selectedRows());
        for (QAction* a : {Remove2, Edit1})
            a->setEnabled(false);
        EBDelete->setEnabled(false);
        EBEdit->setEnabled(false);
        return;
    }
    // Files are deleted only from the list the user is working in: a Delete key meant for another
    // control must not reach the results.
    if (ListView->hasListFocus() || archiveViewOn())
        DisposeFiles(DisposalMode::Delete);
}

void TForm1::DisposeFiles(DisposalMode mode) { m_flow->DisposeFiles(mode); }

void TForm1::selectAllRows() {
    // Ctrl+A selects all rows of the list in front; the setup list has no select-all here.
    if (archiveViewOn())
        ZipView->selectAll();
    else
        ListView->selectAll();
}

void TForm1::SpeedButton3Click() { m_flow->SpeedButton3Click(); }

void TForm1::EBAbortClick() { m_flow->EBAbortClick(); }

void TForm1::leaveViewsForRun() {
    // A run starts from the result list: the archive view is left first.
    if (EBBackup->isChecked()) {
        EBBackup->setChecked(false);
        EBBackupClick();
    }
    // Setup mode is left only when it can be toggled, which is not the case in split view, where
    // both lists already show.
    if (EBSetup->isEnabled() && EBSetup->isChecked()) {
        Setup2Click(this);
        EBSetup->setChecked(false);
    }
}

QList<CleanupEntry> TForm1::runEntries() const { return m_setupModel->entries(); }

QString TForm1::chosenArchive() const {
    // Empty when the archive manager has nothing chosen, even if m_zipFilename still holds an
    // earlier archive.
    return m_archiveManager->chosenName().isEmpty() ? QString() : m_zipFilename;
}

// The number of rows listed for the chosen archive, which is zero until ListBox1Click fills them.
int TForm1::chosenArchiveFileCount() const { return m_zipModel->rowCount(); }

void TForm1::archiveWritten(const QString& archive) { m_zipFilename = archive; }

void TForm1::closeWindow() { close(); }

// The help window is made on first use and then reused.
HelpWindow& TForm1::help() {
    // A top-level window of its own, outside the modality of the wizard that may open it, so that it can be
    // read and scrolled beside it; the main window closes and deletes it.
    if (!m_help)
        m_help = new HelpWindow(nullptr);
    return *m_help;
}

void TForm1::Contents1Click() { help().showContents(); }

void TForm1::showHelpTopic(int number) { help().showTopic(number); }

void TForm1::About1Click() {
    AboutBox box(this);
    box.exec();
}

void TForm1::Exit1Click() { close(); }

void TForm1::EBStatsClick() {
    // A modal form over the running statistics in MyGlobals.Stats.
    Statistics statistics(MyGlobals.Stats, m_services.locale, m_services.clock);
    TForm4 form(statistics, frameGeometry(), this);
    form.exec();
}

void TForm1::RunduringWin95Boot1Click() {
    // The action has flipped its check mark already; the registration goes by the state before the click.
    const bool wasChecked = !RunduringWin95Boot1->isChecked();
    // The check is put back to its state before the click; toggle returns the new state, and if it
    // throws the check stays as it was.
    RunduringWin95Boot1->setChecked(wasChecked);
    guarded([this, wasChecked] { RunduringWin95Boot1->setChecked(m_services.startup.toggle(wasChecked)); });
}

void TForm1::SetMainControls(bool enabled) {
    for (QWidget* panel : {Panel1, Panel2, Panel3})
        panel->setEnabled(enabled);
    // Disabling Panel1 is also the sign buildKeys reads to block shortcuts during work.
    for (QMenu* menu : {File1, Setup1, View2, Help1})
        menu->menuAction()->setEnabled(enabled);
}

QString TForm1::statusText(int panel) const { return (panel == StatusLeft ? StatusPanel0 : StatusPanel1)->text(); }

void TForm1::setStatusText(int panel, const QString& text) {
    StatusPanel* label = panel == StatusLeft ? StatusPanel0 : StatusPanel1;
    label->setText(text);
    // Repainted at once, so the text shows during long work before the event loop runs again.
    label->repaint();
}

void TForm1::showProgress() { m_progress->show(); }

void TForm1::hideProgress() {
    // The pending path is shown first, so it is not kept for the next time the window opens.
    showPendingProgressPath();
    m_progress->hide();
}

void TForm1::setProgressMaximum(int maximum) { m_progress->progressBar1()->setMaximum(maximum); }

void TForm1::setProgressPosition(int position) { m_progress->progressBar1()->setValue(position); }

QString TForm1::progressTitle() const { return m_progress->label3()->text(); }

void TForm1::setProgressTitle(const QString& text) {
    m_progress->label3()->setText(text);
    m_progress->label3()->repaint();
}

void TForm1::setProgressPath(const QString& path) {
    // The scanner names every file it finds; shortening each name to the line's width (text shaping)
    // took the window a fifth of a start-up run. The line takes the latest name at the next event
    // round, which the scanner turns every 25 ms.
    m_pendingProgressPath = path;
}

void TForm1::showPendingProgressPath() {
    // Nothing is pending after a flush, so repeated calls are cheap.
    if (!m_pendingProgressPath)
        return;
    m_progress->status()->setFileName(*m_pendingProgressPath);
    m_progress->status()->update();
    m_pendingProgressPath.reset();
}

void TForm1::setProgressPhase(const QString& text) {
    m_progress->label2()->setText(text);
    m_progress->label2()->repaint();
}

QString TForm1::statusPanel1Text() const { return StatusPanel1->text(); }

QRect TForm1::windowFrame() const { return frameGeometry(); }

void TForm1::disableDisposalCommands() { m_flow->setDisposalCommandsEnabled(false); }

void TForm1::processEvents() {
    // The pending path is drawn first, so every event round shows the latest name.
    showPendingProgressPath();
    QCoreApplication::processEvents();
}

void TForm1::sortResultsByName() { arrangeBy(0); }

bool TForm1::confirm(const QString& question) { return m_services.prompts.confirm(this, question); }

// Override cursors stack: each setBusy(true) must be matched by a setBusy(false).
void TForm1::setBusy(bool busy) {
    if (busy)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TForm1::disposalFinished() {
    // After a disposal the selection is gone, so the disposal commands are off and only Start is
    // enabled.
    m_flow->setDisposalCommandsEnabled(false);
    EBStart->setEnabled(true);
}

void TForm1::resortResults() { ListView->resort(); }

void TForm1::showFailures(const QString& message) {
    // Failures go to the log during an unattended start-up run, otherwise to an error box.
    if (!m_flow->logDuringStartup(message))
        m_services.prompts.showError(boxOwner(), message);
}

QWidget* TForm1::boxOwner() {
    // The progress window stays on top: a box under it would hold the input unseen.
    return m_progress && m_progress->isVisible() ? static_cast<QWidget*>(m_progress) : this;
}

void TForm1::rebuildArchiveManager() {
    // Turning the archive view on reloads the archive names and empties the file list.
    EBBackup->setChecked(true);
    EBBackupClick();
}

// Passed on to the flow, which records the omission.
void TForm1::fileOmitted(const QString& path, const QString& text) { m_flow->fileOmitted(path, text); }

}  // namespace scrubline
