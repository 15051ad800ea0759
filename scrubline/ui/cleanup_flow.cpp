/*
 * Drives a cleanup run and the disposal of its results from the main window's commands: a
 * CleanupPipeline does the work, and CleanupFlowHost answers for the window's state. When a log
 * folder is set, runs and disposals first take a CleanupRunLock so that other cleanup runs are
 * kept out; a start-up run waits by pumping events instead of showing a box. After each run,
 * reportLeftOut writes last-run.log and sets the status line and the Left Out command from the
 * omissions, start-up messages and errors gathered. runStartup chains a search, select all,
 * Process, a desktop notification and closing the window.
 */
#include "scrubline/ui/cleanup_flow.h"

#include "common/cleanup_run_lock.h"
#include "common/clock.h"
#include "common/private_state_file.h"
#include "common/shown_text.h"
#include "scrubline/disposal/cleanup_pipeline.h"
#include "scrubline/disposal/disposal.h"
#include "scrubline/disposal/run_notice.h"
#include "scrubline/search/result_list.h"
#include "scrubline/search/run_log.h"
#include "scrubline/ui/enh_list_view.h"
#include "scrubline/ui/left_out_window.h"
#include "scrubline/ui/main_window.h"
#include "scrubline/ui/user_prompts.h"

#include <QAction>
#include <QApplication>
#include <QProgressDialog>
#include <QScopeGuard>
#include <QTimer>
#include <QToolButton>

namespace scrubline {

CleanupFlow::CleanupFlow(const MainWindowServices& services, RunView& runView, DisposalView& disposalView,
                         ArchiveEvents& archiveEvents, ResultList& results, RunState& state, StatCounters& counters,
                         TEnhListView& resultView, CleanupFlowHost& host, CleanupCommands commands, QObject* parent)
    : QObject(parent),
      m_services(services),
      m_runView(runView),
      m_disposalView(disposalView),
      m_results(results),
      m_state(state),
      m_counters(counters),
      m_resultView(resultView),
      m_host(host),
      m_commands(std::move(commands)) {
    // Built once; every command and lastArchive go through this pipeline's run and disposal.
    m_pipeline = std::make_unique<CleanupPipeline>(
        CleanupServices{m_services.fileSystem, m_services.shortcuts, m_services.shell, m_services.archives,
                        m_services.clock, m_services.locale},
        runView, disposalView, archiveEvents);
    // With no log folder there is no lock, so takeRunLock always succeeds at once.
    if (!m_services.runLogFolder.isEmpty())
        m_runLock = std::make_unique<common::CleanupRunLock>(m_services.runLogFolder);

    connect(m_commands.start, &QToolButton::clicked, this, &CleanupFlow::SpeedButton3Click);
    for (QAction* item : m_commands.startItems)
        connect(item, &QAction::triggered, this, &CleanupFlow::SpeedButton3Click);
    for (const auto& [command, mode] : m_commands.modeCommands) {
        // Each lambda keeps its own copy of the mode; a command that is neither a button nor an
        // action is not connected.
        const DisposalMode bound = mode;
        if (auto* button = qobject_cast<QToolButton*>(command))
            connect(button, &QToolButton::clicked, this, [this, bound] { DisposeFiles(bound); });
        else if (auto* item = qobject_cast<QAction*>(command))
            connect(item, &QAction::triggered, this, [this, bound] { DisposeFiles(bound); });
    }
    // Stays disabled until reportLeftOut finds something to list.
    m_commands.leftOut->setEnabled(false);
    connect(m_commands.leftOut, &QAction::triggered, this, &CleanupFlow::showLeftOut);
}

CleanupFlow::~CleanupFlow() = default;

QString CleanupFlow::lastArchive() const { return m_pipeline->lastArchive(); }

void CleanupFlow::setDisposalCommandsEnabled(bool enabled) {
    for (QToolButton* b : m_commands.disposalButtons)
        b->setEnabled(enabled);
    for (QAction* a : m_commands.disposalItems)
        a->setEnabled(enabled);
}

bool CleanupFlow::takeRunLock() {
    // Already held means an enclosing call (runStartup) took it, so it is not taken again.
    if (!m_runLock || m_runLock->held())
        return true;
    common::CleanupRunLock::State taken = m_runLock->tryTake();
    if (taken == common::CleanupRunLock::State::Busy) {
        if (m_inStartup) {
            // No box may stop an unattended run: it waits, with the window live, until the other run ends
            // or Escape stops it; the log tells of the wait.
            m_runNotes << common::CleanupRunLock::busyText() + QStringLiteral("; this run waited for it to finish");
            m_runView.setStatusText(1, QStringLiteral("Waiting for another cleanup run..."));
            // Start pressed while events are pumped during the wait returns at once from
            // SpeedButton3Click.
            m_running = true;  // Execute Cleanup is not started meanwhile
            // The callback keeps the window live for up to 50 ms a turn; once Escape sets Aborted
            // it reports false and the wait ends.
            taken = m_runLock->wait([this] {
                QApplication::processEvents(QEventLoop::AllEvents, 50);
                return !m_state.Aborted;
            });
            m_running = false;
        } else if (m_services.prompts.confirm(m_commands.window, QStringLiteral("Another cleanup run is in "
                                                                               "progress. Wait for it to finish?"))) {
            // If the user declines, taken stays Busy and false is returned.
            taken = waitForOtherRun();
        }
    }
    // Failed is not Busy, so the run goes on without the lock, with the error kept for the log.
    if (taken == common::CleanupRunLock::State::Failed)
        keepError(m_runLock->error() + QStringLiteral("; going on without waiting for other runs"));
    return taken != common::CleanupRunLock::State::Busy;
}

common::CleanupRunLock::State CleanupFlow::waitForOtherRun() {
    // A range of 0 to 0 shows a busy indicator, and a minimum duration of 0 shows it at once.
    QProgressDialog waiting(QStringLiteral("Waiting for the other cleanup run to finish..."), QStringLiteral("Cancel"),
                            0, 0, m_commands.window);
    waiting.setObjectName(QStringLiteral("WaitForOtherRun"));
    waiting.setWindowTitle(QApplication::applicationDisplayName());
    waiting.setMinimumDuration(0);
    common::CleanupRunLock::State taken = common::CleanupRunLock::State::Busy;
    QTimer poll;
    poll.setInterval(100);
    // Polls every 100 ms; any state other than Busy (taken or failed) closes the box, while Cancel
    // leaves Busy, which the caller reads as declined.
    connect(&poll, &QTimer::timeout, &waiting, [&] {
        taken = m_runLock->tryTake();
        if (taken != common::CleanupRunLock::State::Busy)
            waiting.accept();
    });
    poll.start();
    waiting.exec();
    return taken;
}

void CleanupFlow::DisposeFiles(DisposalMode mode) {
    // Records whether this call must release the lock: during runStartup it is already held, so
    // runStartup releases it instead.
    const bool heldBefore = !m_runLock || m_runLock->held();
    if (!takeRunLock())
        return;
    const auto release = qScopeGuard([this, heldBefore] {
        if (!heldBefore)
            m_runLock->release();
    });
    m_host.guarded([this, mode] {
        // Only an archive chosen in the list is acted on; a stray Delete key leaves the last one written.
        const DisposalRequest request{mode, m_host.confirmOn(), m_host.archiveViewOn(), m_host.chosenArchive(),
                                      m_host.chosenArchiveFileCount()};
        // A changed name afterwards means a new archive was written; for example, empty before and
        // an archive path after makes the host switch to that archive.
        const QString written = m_pipeline->lastArchive();
        m_pipeline->disposal().DisposeFiles(request, m_results, m_state, m_counters);
        if (m_pipeline->lastArchive() != written)
            m_host.archiveWritten(m_pipeline->lastArchive());
    });
}

void CleanupFlow::SpeedButton3Click() {
    // Guards against a second start from events pumped during a run or a wait.
    if (m_running)
        return;
    m_host.leaveViewsForRun();
    m_running = true;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Resorting is held off while results arrive and turned back on once the run returns.
    m_resultView.setResortSuspended(true);
    m_omissions.clear();
    m_startupMessages.clear();
    // Notes of the wait that came before a start-up run belong to its log; a later run has its own.
    if (m_reported)
        m_runNotes.clear();
    // Errors met before the first run belong to its log; a later run's log tells only of that run.
    if (m_reported)
        m_errors.clear();
    // Guarded, so a thrown error stops only the run, and the cursor and flags below are still
    // restored.
    m_host.guarded([this] { m_pipeline->run().start(m_host.runEntries(), m_results, m_state); });
    m_resultView.setResortSuspended(false);
    QApplication::restoreOverrideCursor();
    // Runs after every run, even one that left nothing out, so the Left Out command and the log
    // match this run.
    reportLeftOut();
    m_commands.start->update();
    m_running = false;
}

void CleanupFlow::EBAbortClick() {
    m_pipeline->run().stop(m_state);
    m_commands.start->setEnabled(true);
    m_commands.start->repaint();
}

void CleanupFlow::runStartup() {
    // BootRun labels the log "start-up" and chooses the status wording that names the log.
    m_state.BootRun = true;
    // The whole run waits for another that disposes of files, so that it lists what that one left.
    m_inStartup = true;
    // m_inStartup is set only around taking the lock, so a busy lock waits without a box.
    const bool mayRun = takeRunLock();
    m_inStartup = false;
    // Releases the lock at the very end, covering both the search and the disposal; DisposeFiles
    // sees it held and leaves it.
    const auto release = qScopeGuard([this] {
        if (m_runLock)
            m_runLock->release();
    });
    if (!mayRun)
        return;
    SpeedButton3Click();
    const qsizetype found = m_results.count();
    // Snapshot taken so that m_counters - before is only what this disposal freed.
    const StatCounters before = m_counters;
    {
        ResultListUpdate update(m_results);
        m_results.setAllSelected(true);
    }
    // The selection text and the disposal commands follow the user's own selecting; a stopped or
    // declined run keeps its status text and leaves the commands disabled.
    if (!m_state.Aborted && m_results.selectedCount() > 0) {
        // Set again so that disposal messages go into the log through logDuringStartup instead of
        // boxes.
        m_inStartup = true;
        DisposeFiles(DisposalMode::Process);
        m_inStartup = false;
        // A second report is needed only when the disposal logged messages, so that they reach the
        // log and the status line.
        if (!m_startupMessages.isEmpty())
            reportLeftOut();
    }
    // A stopped run neither notifies nor closes, so the window stays open on its results.
    if (!m_state.Aborted) {
        notifyUnattended(found, m_counters - before);
        m_host.closeWindow();
    }
}

void CleanupFlow::notifyUnattended(qsizetype found, const StatCounters& done) {
    if (!m_services.notifier || !m_host.notifyOn())
        return;
    const bool leftOut = !m_omissions.isEmpty() || !m_startupMessages.isEmpty() || !m_errors.isEmpty();
    // No log is named when nothing was left out; otherwise it is the written file, or the menu
    // item when the file could not be written.
    const QString log = !leftOut ? QString()
                        : m_logWritten ? m_services.runLogFolder + QLatin1Char('/') + RunLog::fileName()
                                       : QStringLiteral("View > Left Out");
    // When no notice is returned, nothing is shown.
    if (const std::optional<common::DesktopNotification> notice =
            unattendedRunNotice(found, done, log, QLocale::system()))
        m_services.notifier->notify(*notice);
}

void CleanupFlow::fileOmitted(const QString& path, const QString& text) { m_omissions.add(path, text); }

QString CleanupFlow::runLog() const {
    return RunLog{m_state.BootRun ? QStringLiteral("start-up") : QStringLiteral("manual"), m_services.clock.now(),
                  m_omissions, m_startupMessages, m_errors, m_runNotes}
        .text();
}

void CleanupFlow::reportLeftOut() {
    m_reported = true;
    // Rewritten after every run, so that it never tells of an older one.
    QString error = QStringLiteral("no log folder is set");
    if (!m_services.runLogFolder.isEmpty())
        error = common::writePrivateStateFile(m_services.runLogFolder, QStringLiteral("last-run.log"),
                                              runLog().toUtf8());
    // Read by notifyUnattended to choose where the notice points.
    m_logWritten = error.isEmpty();
    // Built even when nothing was written; it is used only in the texts below.
    const QString logPath = m_services.runLogFolder + QStringLiteral("/last-run.log");
    m_logPlace = error.isEmpty()
                     ? QStringLiteral("The full list is in %1").arg(common::shownText(logPath))
                     : QStringLiteral("The run's log could not be written: %1").arg(common::shownText(error));
    m_omissionStatus.clear();
    const bool anything = !m_omissions.isEmpty() || !m_startupMessages.isEmpty() || !m_errors.isEmpty();
    m_commands.leftOut->setEnabled(anything);
    if (!anything)
        return;
    QStringList parts{m_omissions.statusLine()};
    if (!m_startupMessages.isEmpty())
        parts << QStringLiteral("some files could not be disposed of");
    if (!m_errors.isEmpty())
        parts << (m_errors.size() == 1 ? QStringLiteral("1 error") : QStringLiteral("%1 errors").arg(m_errors.size()));
    // statusLine is empty when nothing was omitted; removing it avoids an empty part, so two
    // errors alone give "2 errors (View > Left Out)".
    parts.removeAll(QString());
    m_omissionStatus = parts.join(QStringLiteral("; "));
    // The panel holds one short line: a manual run points to the menu item, whose window names the log;
    // a start-up run, which leaves no window unless it was stopped, names the log.
    if (m_state.BootRun && error.isEmpty())
        m_omissionStatus += QStringLiteral(": see ") + common::shownText(logPath);
    else
        m_omissionStatus += QStringLiteral(" (View > Left Out)");
    m_runView.setStatusText(0, m_omissionStatus);
}

// Outside a start-up run it returns false, and the caller shows the message itself.
bool CleanupFlow::logDuringStartup(const QString& message) {
    if (!m_inStartup)
        return false;
    m_startupMessages << message;
    return true;
}

void CleanupFlow::keepError(const QString& text) {
    // Once a run has reported, the log and the status are rewritten at once to include this error.
    m_errors << common::shownText(text);
    if (m_reported)
        reportLeftOut();
}

void CleanupFlow::showLeftOut() {
    // The QPointer turns null if the window is deleted; a new one is made then, and otherwise the
    // same one is refilled.
    if (!m_leftOutWindow)
        m_leftOutWindow = new LeftOutWindow(m_commands.window);
    // Listed as omissions first, then disposal messages, then errors.
    m_leftOutWindow->showList(m_omissions.allLines() + m_startupMessages + m_errors, m_logPlace);
}

}  // namespace scrubline
