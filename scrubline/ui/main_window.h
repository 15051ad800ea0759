#pragma once

#include "scrubline/model/settings_merge.h"
#include "scrubline/model/settings_model.h"
#include "scrubline/model/stat_counters.h"
#include "scrubline/disposal/disposal_view.h"
#include "scrubline/search/cleanup_run.h"
#include "scrubline/search/result_list.h"
#include "scrubline/search/run_view.h"
#include "scrubline/search/smart_compare.h"
#include "scrubline/ui/cleanup_flow.h"
#include "scrubline/ui/file_icon_provider.h"
#include "scrubline/ui/help_window.h"
#include "scrubline/ui/main_window_controls.h"
#include "scrubline/ui/main_window_services.h"

#include <QHash>
#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <memory>
#include <optional>

class QAction;
class QActionGroup;
class QButtonGroup;
class QFrame;
class QLabel;
class QMenu;
class QSplitter;
class QToolButton;

namespace scrubline {

class ArchiveManager;
class FrameBounds;
class ResultTableModel;
class SetupTableModel;
class StatusPanel;
class TEnhListView;
class TForm3;
class UpdaterHandOff;
class WizardDialogs;
class ZipProgress;
class ZipTableModel;

// The cleaner's shared state.
struct TMyGlobals {
    bool Split = false;
    bool AddMode = true;
    bool Activated = false;
    RunState Run;  // BootRun, Aborted, CurrentEntry
    int SplitLoc = 116;
    StatCounters Stats;  // RunDate and the six counters
};

// The cleaner's main window: toolbar, menus, the setup, results and archive lists, the status bar,
// and the modes View, Setup, Split view and Archive view.
class TForm1 : public QMainWindow,
               public RunView,
               public DisposalView,
               public MainWindowControls,
               private CleanupFlowHost {
    Q_OBJECT

public:
    explicit TForm1(MainWindowServices services, QWidget* parent = nullptr);
    ~TForm1() override;

    TMyGlobals MyGlobals;
    ResultList& results() { return m_results; }
    TEnhListView* listView() const { return ListView; }
    TEnhListView* setupView() const { return LVSetup; }
    TEnhListView* zipView() const { return ZipView; }
    SetupTableModel& setupModel() const { return *m_setupModel; }
    ZipTableModel& zipModel() const { return *m_zipModel; }
    HelpWindow* helpWindow() const { return m_help; }
    // The Internet menu's items act through it; without one they do nothing.
    void setUpdaterHandOff(UpdaterHandOff* handOff) { m_handOff = handOff; }
    bool confirmOn() const override;
    bool archiveViewOn() const override;

    // Commands, named after their handlers.
    void FormActivate();
    void Setup2Click(QObject* sender);
    void EBSplitClick(QObject* sender);
    void Splitter1Moved();
    void ConfirmDelete1Click();
    void Office97ButtonsClick();
    void ApplyButtonStyle();
    void setViewStyleCommand(ViewStyle style);
    void arrangeBy(int column);
    void ListViewColumnClick(int column);
    void UpdateResultButtons();
    void UpdateArchiveButtons();
    void UpdateEntryButtons();
    void ListViewDblClick();
    // The entry wizard: Add appends an entry (a copy of the selected one, if any); Edit rewrites the
    // first selected entry and does nothing without one.
    void EBAddClick();
    void LVSetupDblClick();
    void PopupMenu1Popup();
    void EBDeleteClick();
    // Deletes, recycles, archives or processes the selected results.
    void DisposeFiles(DisposalMode mode);
    void SpeedButton3Click();
    void EBAbortClick() override;
    void EBBackupClick();
    void ListBox1Click();
    void EBDeArchiveClick();
    ArchiveManager* archiveManager() const { return m_archiveManager; }
    // The current archive (the zip component's file name): written last or chosen last.
    QString ZipFilename() const { return m_zipFilename; }
    void selectAllRows();
    void Contents1Click();
    void showHelpTopic(int number);
    void About1Click();
    void EBStatsClick();
    void RunduringWin95Boot1Click();
    void Exit1Click();
    void DisplayHint(const QString& hint);
    // Shows an error that reached the top of a command; the window and its data stay.
    void AppException(const QString& text);
    void SetMainControls(bool enabled) override;
    QString SizeSummary() const;
    QMenu* popupMenu() const { return PopupMenu1; }

    TForm3* progressWindow() const { return m_progress; }

    // MainWindowControls
    QString statusPanel1Text() const override;
    QRect windowFrame() const override;
    void disableDisposalCommands() override;

    // RunView
    QString statusText(int panel) const override;
    void setStatusText(int panel, const QString& text) override;
    void showProgress() override;
    void hideProgress() override;
    void setProgressMaximum(int maximum) override;
    void setProgressPosition(int position) override;
    QString progressTitle() const override;
    void setProgressTitle(const QString& text) override;
    void setProgressPath(const QString& path) override;
    void setProgressPhase(const QString& text) override;
    void processEvents() override;
    void sortResultsByName() override;
    void fileOmitted(const QString& path, const QString& text) override;

    // DisposalView
    bool confirm(const QString& question) override;
    void setBusy(bool busy) override;
    void disposalFinished() override;
    void resortResults() override;
    void showFailures(const QString& message) override;
    void rebuildArchiveManager() override;

protected:
    bool event(QEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void buildToolbar();
    void buildMenus();
    void buildPopup();
    void buildLists();
    void buildStatusBar();
    void buildKeys();
    void bindEntryCommands();
    void showWizard();
    HelpWindow& help();
    QToolButton* addButton(const QString& name, const QString& hint, const QString& icon, int helpNumber);
    QAction* addItem(QMenu* menu, const QString& name, const QString& caption, const QString& hint, int image);
    QFrame* addBevel(const QString& name);
    void FormShow();
    void LoadSettings();
    void SaveSettings();
    // Started with the start-up switch ("-a", "-A", "/a" or "/A" first): a start-up run follows.
    bool startupSwitch() const;
    // Both the window and another program changed the entries: which to keep.
    EntryConflictChoice askEntryConflict();
    void applyConfirm(bool on);
    // Delete and Recycle on the toolbar and in the File menu, which act on the chosen archive.
    void setArchiveCommandsEnabled(bool enabled);
    void showPendingProgressPath();
    // The window a message box belongs to: the progress window while it is shown, else this one.
    QWidget* boxOwner();

    // CleanupFlowHost
    QList<CleanupEntry> runEntries() const override;
    void leaveViewsForRun() override;
    QString chosenArchive() const override;
    int chosenArchiveFileCount() const override;
    void archiveWritten(const QString& archive) override;
    void closeWindow() override;
    void guarded(const std::function<void()>& command) override;
    bool notifyOn() const override { return m_settings.Notify; }

    MainWindowServices m_services;
    FileIconProvider m_icons;
    SmartCompare m_compare;
    ResultList m_results;
    SettingsModel m_settings;
    std::unique_ptr<ZipProgress> m_zipProgress;
    std::unique_ptr<CleanupFlow> m_flow;  // after the zip progress, which its archive writer reports to
    bool m_shown = false;
    TForm3* m_progress = nullptr;
    std::unique_ptr<WizardDialogs> m_wizardDialogs;
    std::optional<QString> m_pendingProgressPath;  // shown at the next event round
    FrameBounds* m_frame = nullptr;  // Left, Top, Width and Height are the outer frame's

    ResultTableModel* m_resultModel = nullptr;
    SetupTableModel* m_setupModel = nullptr;
    ZipTableModel* m_zipModel = nullptr;
    QPointer<HelpWindow> m_help;
    UpdaterHandOff* m_handOff = nullptr;
    ArchiveManager* m_archiveManager = nullptr;
    QString m_zipFilename;
    QString m_extrBaseDir;  // kept for the next extraction while the program runs

    // Controls, named as the rest of the program names them.
    QWidget* Panel1 = nullptr;
    QWidget* Panel2 = nullptr;
    QWidget* Panel3 = nullptr;
    QSplitter* Splitter1 = nullptr;
    TEnhListView* LVSetup = nullptr;
    TEnhListView* ListView = nullptr;
    TEnhListView* ZipView = nullptr;
    StatusPanel* StatusPanel0 = nullptr;
    StatusPanel* StatusPanel1 = nullptr;
    QToolButton *EBSetup, *EBConfirm, *EBNotConfirm, *EBArchive, *EBDeArchive, *EBRecycle, *EBDelete, *EBProcess,
        *EBStart, *EBAdd, *EBEdit, *EBLargeIcons, *EBSmallIcons, *EBList, *EBDetails, *EBSplit, *EBBackup, *EBStats,
        *EBExit, *HelpButton;
    QList<QToolButton*> m_buttons;
    QButtonGroup* m_viewButtons = nullptr;
    QFrame *Bevel1, *Bevel2, *Bevel3, *Bevel4, *Bevel5;
    QMenu *File1, *Setup1, *View2, *Help1, *ArrangeIcons1, *Internet1;
    QAction *StartCleanUp1, *Add1, *Edit1, *Remove2, *Archive1, *Recycle1, *Delete1, *Process2, *Exit1;
    QAction *Setup2, *ConfirmDelete1, *RunduringWin95Boot1, *Office97Buttons, *SaveSettingsatExit1;
    QAction *Largeicons1, *SmallIcons1, *List1, *Details1, *SplitView1, *Statstics1, *LeftOut1;
    QList<QAction*> m_arrangeItems;
    QAction *Contents1, *WhatsThis1, *EMailSupport1, *HomePage1, *Renovo1, *About1;
    QMenu* PopupMenu1 = nullptr;
    QAction *View1, *N4, *Zip1, *RecycleBin1, *Delete2, *Process1, *N5, *Edit2, *Add2, *N6, *Remove1;
};

// The icons of the menus and the toolbar, by the index the menus use.
QIcon menuBitmap(int index);

}  // namespace scrubline
