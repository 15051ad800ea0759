#pragma once

#include "common/cleanup_run_lock.h"
#include "scrubline/disposal/disposal_mode.h"
#include "scrubline/model/cleanup_entry.h"
#include "scrubline/model/stat_counters.h"
#include "scrubline/search/cleanup_run.h"
#include "scrubline/search/omission_report.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QAction;
class QToolButton;
class QWidget;

namespace scrubline {

class ArchiveEvents;
class CleanupPipeline;
class Disposal;
class DisposalView;
class ResultList;
class RunView;
class TEnhListView;
class LeftOutWindow;
struct MainWindowServices;

// What the cleanup flow asks of the main window beyond showing a run and a disposal.
class CleanupFlowHost {
public:
    virtual ~CleanupFlowHost() = default;

    // The entries of the setup list, in screen order.
    virtual QList<CleanupEntry> runEntries() const = 0;
    // Switches the archive manager and Setup mode off, as a run starts in the results view.
    virtual void leaveViewsForRun() = 0;
    virtual bool confirmOn() const = 0;
    virtual bool archiveViewOn() const = 0;
    // The archive chosen in the archive manager; empty when none is chosen.
    virtual QString chosenArchive() const = 0;
    // The files the chosen archive holds, as listed.
    virtual int chosenArchiveFileCount() const = 0;
    // A disposal wrote a new archive, which becomes the current one.
    virtual void archiveWritten(const QString& archive) = 0;
    // Closes the main window normally (settings saved).
    virtual void closeWindow() = 0;
    // Runs a command; an error it throws is shown and stops only that command.
    virtual void guarded(const std::function<void()>& command) = 0;
    // The Notify option: a desktop notification after the start-up run.
    virtual bool notifyOn() const = 0;
};

// The toolbar buttons and menu items the flow acts through.
struct CleanupCommands {
    QWidget* window = nullptr;  // the main window, parent of the list of what a run left out
    QToolButton* start = nullptr;
    QList<QAction*> startItems;
    // Archive, Recycle, Delete and Process: enabled together when results are selected.
    QList<QToolButton*> disposalButtons;
    QList<QAction*> disposalItems;
    // Commands bound here, by the disposal mode they run (Archive, Recycle, Process); Delete is routed by
    // the window, which also removes entries.
    QList<QPair<QObject*, DisposalMode>> modeCommands;
    // Shows what the last run left out; enabled when it left out anything.
    QAction* leftOut = nullptr;
};

// The cleanup run and the disposal of its results as the main window's commands: start, stop, the
// start-up run (search, select all, process, close), and Process, Delete, Recycle and Archive with their
// enabling.
class CleanupFlow : public QObject {
public:
    CleanupFlow(const MainWindowServices& services, RunView& runView, DisposalView& disposalView,
                ArchiveEvents& archiveEvents, ResultList& results, RunState& state, StatCounters& counters,
                TEnhListView& resultView, CleanupFlowHost& host, CleanupCommands commands, QObject* parent = nullptr);
    ~CleanupFlow() override;

    // One cleanup run over the setup list; ignored while one is going on.
    void SpeedButton3Click();
    void EBAbortClick();
    // The start-up run: searches, selects every result, processes them and closes the window unless the run
    // was stopped or the confirmation declined.
    void runStartup();
    // Deletes, recycles, archives or processes the selected results.
    void DisposeFiles(DisposalMode mode);
    void setDisposalCommandsEnabled(bool enabled);

    void fileOmitted(const QString& path, const QString& text);
    // The last run's omissions in one line for the status bar; empty when it left out nothing.
    QString omissionStatus() const { return m_omissionStatus; }
    // The full list of the last run's omissions, beside the main window.
    void showLeftOut();
    // A message of the disposal or the archiving. During a start-up run, which no message box may stop, it
    // goes into the run's log and true is returned; otherwise the caller shows it.
    bool logDuringStartup(const QString& message);
    // An error met while an unattended start-up run is under way (the settings read before it, saved after
    // it): no box may stop that run, so it goes into the run's log, rewritten when the run has reported,
    // and into the Left Out list.
    void keepError(const QString& text);
    // The archive the last disposal wrote; empty before any.
    QString lastArchive() const;

private:
    // Takes the lock that lets one disposing run of the user go on at a time. When another run holds it,
    // a start-up run waits without a box (Escape stops it); otherwise the user is asked whether to wait.
    // False when the user or Escape chose not to wait.
    bool takeRunLock();
    // A box that waits until the other run ends, or Cancel.
    common::CleanupRunLock::State waitForOtherRun();
    // Writes the last run's log and puts its summary into the status bar; no message box, so that a
    // start-up run goes on to its end.
    void reportLeftOut();
    QString runLog() const;
    // What the start-up run freed, to the desktop's notification area.
    void notifyUnattended(qsizetype found, const StatCounters& done);

    const MainWindowServices& m_services;
    RunView& m_runView;
    DisposalView& m_disposalView;
    ResultList& m_results;
    RunState& m_state;
    StatCounters& m_counters;
    TEnhListView& m_resultView;
    CleanupFlowHost& m_host;
    CleanupCommands m_commands;
    std::unique_ptr<CleanupPipeline> m_pipeline;
    std::unique_ptr<common::CleanupRunLock> m_runLock;  // none without a state folder
    QStringList m_runNotes;  // the wait for another run, for the log
    bool m_running = false;
    OmissionReport m_omissions;
    bool m_inStartup = false;
    QStringList m_startupMessages;
    QStringList m_errors;
    bool m_reported = false;  // a run has written its log
    QString m_omissionStatus;
    QString m_logPlace;  // where the last run's log is, or why it could not be written
    bool m_logWritten = false;
    QPointer<LeftOutWindow> m_leftOutWindow;
};

}  // namespace scrubline
