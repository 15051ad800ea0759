/*
 * Implements the run command. It checks how the options combine, loads the settings, takes the
 * shared cleanup-run lock when files will be disposed of, runs the stored entries through a
 * CleanupPipeline and prints the results; with --process it then disposes of them and adds the
 * counters to the stored statistics. Two terminal views plug into the pipeline: one turns Ctrl+C,
 * caught by a SIGINT handler that only sets a flag, into a stop of the run and collects omissions,
 * and the other asks the disposal question on standard input. With --unattended the run's log is
 * written and a desktop notification may follow.
 */
#include "common/cleanup_run_lock.h"
#include "common/dbus/dbus_desktop_notifier.h"
#include "common/posix/host_file_system.h"
#include "common/private_state_file.h"
#include "common/shown_text.h"
#include "common/posix/posix_shell.h"
#include "common/posix/lnk_shortcut_reader.h"
#include "scrubline/cli/cli_commands.h"
#include "scrubline/cli/cli_environment.h"
#include "scrubline/cli/command_line.h"
#include "scrubline/cli/cli_reporter.h"
#include "scrubline/cli/result_printer.h"
#include "scrubline/disposal/cleanup_pipeline.h"
#include "scrubline/disposal/disposal.h"
#include "scrubline/disposal/disposal_view.h"
#include "scrubline/disposal/archive_events.h"
#include "scrubline/disposal/archive_store.h"
#include "scrubline/disposal/run_notice.h"
#include "scrubline/model/condition.h"
#include "scrubline/model/settings_store.h"
#include "scrubline/search/cleanup_run.h"
#include "scrubline/search/omission_report.h"
#include "scrubline/search/result_list.h"
#include "scrubline/search/result_sort.h"
#include "scrubline/search/result_texts.h"
#include "scrubline/search/run_log.h"
#include "scrubline/search/run_view.h"
#include "scrubline/search/smart_compare.h"

#include <QCommandLineParser>
#include <QScopeGuard>
#include <csignal>
#include <unistd.h>

namespace cli {

namespace {

// Written only by the SIGINT handler and read by processEvents and the lock wait; volatile
// sig_atomic_t makes the write from a signal handler well defined.
volatile std::sig_atomic_t g_interrupted = 0;

void onInterrupt(int) { g_interrupted = 1; }

// The terminal's side of a run: texts kept, progress to standard error when it is a terminal,
// Ctrl+C turned into the Cancel button.
class TerminalRunView final : public scrubline::QuietRunView {
public:
    // Progress is printed only when standard error is a terminal, so output sent to a file or a
    // journal gets no progress titles.
    TerminalRunView(QTextStream& err, scrubline::ResultList& results, const scrubline::SmartCompare& compare,
                    const common::LocaleInfo& locale)
        : m_err(err),
          m_results(results),
          m_compare(compare),
          m_texts(locale),
          m_showProgress(::isatty(STDERR_FILENO) == 1) {}

    void setCancel(std::function<void()> cancel) { m_cancel = std::move(cancel); }

    // Blank titles still reach the base view, so its state stays the same, but they are not
    // printed as empty lines.
    void setProgressTitle(const QString& text) override {
        QuietRunView::setProgressTitle(text);
        if (m_showProgress && !text.trimmed().isEmpty()) {
            m_err << text << '\n';
            m_err.flush();
        }
    }
    // The flag is cleared before cancelling, so one Ctrl+C stops the run once; while no cancel
    // function is set, the flag is left for a later call.
    void processEvents() override {
        if (g_interrupted && m_cancel) {
            g_interrupted = 0;
            m_cancel();
        }
    }
    // Sorts in place the same list runRun prints afterwards, with the comparison and locale texts
    // shared with that printing.
    void sortResultsByName() override {
        scrubline::sortResults(m_results, 0, true, m_compare, m_texts);
    }
    void fileOmitted(const QString& path, const QString& text) override { m_omissions.add(path, text); }

    // What the run left out, to standard error: every omission with verbose, else the summary.
    void reportOmissions(bool verbose) {
        // With verbose every omission line is written, otherwise only the report's summary lines;
        // each carries the command's usual prefix.
        for (const QString& line : verbose ? m_omissions.allLines() : m_omissions.summaryLines())
            m_err << "scrubline-cli run: " << line << '\n';
        m_err.flush();
    }
    const scrubline::OmissionReport& omissions() const { return m_omissions; }

private:
    QTextStream& m_err;
    scrubline::ResultList& m_results;
    const scrubline::SmartCompare& m_compare;
    const scrubline::ResultTexts m_texts;
    const bool m_showProgress;
    std::function<void()> m_cancel;
    scrubline::OmissionReport m_omissions;
};

// The terminal's side of a disposal: one question on the terminal (or the answer given by --yes),
// failures to standard error.
class TerminalDisposalView final : public scrubline::QuietDisposalView {
public:
    TerminalDisposalView(QTextStream& out, QTextStream& err, bool assumeYes)
        : m_out(out), m_err(err), m_assumeYes(assumeYes) {}

    // With --yes nothing is read and m_declined stays false, so a disposal without asking never
    // counts as declined.
    bool confirm(const QString& question) override {
        if (m_assumeYes)
            return true;
        m_out << question << " [y/N] ";
        m_out.flush();
        // One line is read from standard input; only y or yes, in any case after trimming,
        // accepts, so an empty line or end of input declines.
        QTextStream in(stdin);
        const QString answer = in.readLine().trimmed();
        m_declined = answer.compare(QLatin1String("y"), Qt::CaseInsensitive) != 0 &&
                     answer.compare(QLatin1String("yes"), Qt::CaseInsensitive) != 0;
        return !m_declined;
    }
    // Each failure is printed at once and also kept, so processResults can copy the list into the
    // run log.
    void showFailures(const QString& message) override {
        m_failed = true;
        m_failures << message;
        m_err << message << '\n';
    }
    QStringList failures() const { return m_failures; }

    bool failed() const { return m_failed; }
    bool declined() const { return m_declined; }

private:
    QTextStream& m_out;
    QTextStream& m_err;
    const bool m_assumeYes;
    bool m_failed = false;
    bool m_declined = false;
    QStringList m_failures;
};

// Disposes of every result by its own action and adds what was done to the stored counters; what it
// did goes into done and what it could not do into the log.
int processResults(CliContext& context, CliEnvironment& environment, scrubline::Disposal& disposal,
                   const TerminalDisposalView& view, const scrubline::QuietArchiveEvents& events,
                   const scrubline::SettingsModel& settings, scrubline::ResultList& results,
                   scrubline::RunState& state, scrubline::StatCounters& done, scrubline::RunLog& log) {
    // Every result is selected so the disposal covers the whole list; an empty list returns
    // success without touching counters or the store.
    results.setAllSelected(true);
    if (results.isEmpty())
        return ExitOk;
    // Disposal adds to a copy of the loaded statistics so that this run's share can be taken as a
    // difference afterwards.
    scrubline::StatCounters counters = settings.Stats;
    disposal.DisposeFiles({scrubline::DisposalMode::Process, settings.Confirm, false, {}}, results, state, counters);
    for (const QString& message : events.messages())
        context.err << "scrubline-cli run: " << message << '\n';
    log.disposalMessages << view.failures() << events.messages();
    // A stopped run or a declined question returns success, leaving done as passed in and the
    // stored statistics unchanged.
    if (state.Aborted || view.declined()) {
        context.out << "Nothing was disposed of.\n";
        return ExitOk;
    }
    // Only this run's share remains, e.g. a loaded DeletedSize of 4000 and 4500 after disposal
    // gives done.DeletedSize 500.
    done = counters - settings.Stats;
    const common::LocaleInfo& locale = environment.locale();
    context.out << "Deleted " << locale.formatGrouped(done.DeletedCount) << " file(s), "
                << locale.formatGrouped(done.DeletedSize) << " bytes; recycled "
                << locale.formatGrouped(done.RecycledCount) << " file(s), " << locale.formatGrouped(done.RecycledSize)
                << " bytes; archived " << locale.formatGrouped(done.ArchivedCount) << " file(s), "
                << locale.formatGrouped(done.ArchivedSize) << " bytes.\n";
    context.out.flush();
    try {
        // Read again and written under one lock, so that settings changed meanwhile by the window or another
        // command are kept.
        environment.settingsStore().changeSettings(
            [&done](scrubline::SettingsModel& current) { scrubline::addCounters(current.Stats, done); });
    } catch (const common::RegistryError& error) {
        log.errors << QStringLiteral("the counters were not saved: ") + common::shownText(error.text());
        // The error goes to the log with escapes shown and to standard error through the reporter,
        // whose return value becomes the exit status.
        return CliReporter(context, "run").failure(QStringLiteral("the counters were not saved: ") + error.text());
    }
    // Failures shown by the disposal view make an otherwise finished disposal end with the failure
    // status.
    return view.failed() ? ExitFailure : ExitOk;
}

// The end of a run nobody watches: the log written, and a notification of what was freed when the run
// found anything and the Notify option is on. No notification service: nothing more happens.
void finishUnattended(CliContext& context, const common::Clock& clock, bool notify, qsizetype found,
                      const scrubline::StatCounters& done, scrubline::RunLog& log) {
    // The log is written even when nothing was found or disposed of; a write failure is reported
    // but does not change the exit status.
    log.kind = QStringLiteral("unattended");
    log.when = clock.now();
    const QString folder = common::stateFolder(QStringLiteral("scrubline"));
    const QString error = log.writeTo(folder);
    if (!error.isEmpty())
        context.err << "scrubline-cli run: the run's log could not be written: " << common::shownText(error) << '\n';
    if (!notify)
        return;
    // Without the log the timer's journal holds what the run wrote.
    QString pointer;
    // A pointer is added only when something was left out: the log file's path if the log was
    // written, else the journal command for the timer's unit.
    if (log.anythingLeftOut())
        pointer = error.isEmpty() ? folder + QLatin1Char('/') + scrubline::RunLog::fileName()
                                  : QStringLiteral("journalctl --user -u scrubline-cleanup");
    // unattendedRunNotice may give no notification, in which case no notifier is created.
    if (const std::optional<common::DesktopNotification> notice =
            scrubline::unattendedRunNotice(found, done, pointer, QLocale::system())) {
        common::DBusDesktopNotifier notifier(QStringLiteral("Scrubline"), QStringLiteral("scrubline"));
        notifier.notify(*notice);
    }
}

}  // namespace

int runRun(CliContext& context) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Runs the stored cleanup entries of a manual run (or of a start-up run with --boot) and prints the files "
        "found. Without --process it changes no file. Ctrl+C stops the run and still prints what was found before; "
        "a stopped run disposes of nothing."));
    addHelpOptions(parser);
    parser.addOption({QStringLiteral("boot"), QStringLiteral("Run the entries of a start-up run.")});
    parser.addOption({QStringLiteral("format"), QStringLiteral("Output format: text, tsv or json."),
                      QStringLiteral("FORMAT"), QStringLiteral("text")});
    parser.addOption({QStringLiteral("process"),
                      QStringLiteral("Then dispose of every file found by its entry's action (delete, Trash, "
                                     "archive), asking once first, and add them to the statistics.")});
    parser.addOption({QStringLiteral("yes"), QStringLiteral("With --process: do not ask.")});
    parser.addOption({QStringLiteral("unattended"),
                      QStringLiteral("With --process --yes, as the scheduled run does: write the run's log to "
                                     "$XDG_STATE_HOME/scrubline/last-run.log and, unless the Notify option is off, "
                                     "show a desktop notification of what was freed.")});
    parser.addOption({QStringLiteral("no-wait"),
                      QStringLiteral("With --process: while another cleanup run disposes of files, fail at once "
                                     "with exit status 75 instead of waiting for it to finish.")});
    parser.addOption({QStringLiteral("verbose"),
                      QStringLiteral("Name every folder and file the run left out; without it, folders that could "
                                     "not be read for want of permission are counted in one line.")});
    const CliReporter report(context, "run");
    if (const std::optional<int> status = parseCommandLine(parser, context, "run"))
        return *status;
    const std::optional<ResultFormat> format = parseResultFormat(parser.value(QStringLiteral("format")));
    // An unknown format such as csv and any positional argument are both refused with the same
    // usage message.
    if (!format || !parser.positionalArguments().isEmpty())
        return report.usageError(
            QStringLiteral("the format is text, tsv or json, and no further arguments are taken"));

    const bool process = parser.isSet(QStringLiteral("process"));
    const bool assumeYes = parser.isSet(QStringLiteral("yes"));
    // The options build on each other: --unattended needs --yes, which needs --process, and
    // --no-wait needs --process.
    if (assumeYes && !process)
        return report.usageError(QStringLiteral("--yes goes with --process"));
    const bool unattended = parser.isSet(QStringLiteral("unattended"));
    if (unattended && !assumeYes)
        return report.usageError(QStringLiteral("--unattended goes with --process --yes"));
    if (parser.isSet(QStringLiteral("no-wait")) && !process)
        return report.usageError(QStringLiteral("--no-wait goes with --process"));
    // Without --yes the question is read from standard input, so that input must be a terminal; a
    // piped or scheduled run has to pass --yes.
    if (process && !assumeYes && ::isatty(STDIN_FILENO) != 1)
        return report.usageError(QStringLiteral(
            "--process without a terminal to ask on; add --yes to dispose of the files unasked"));

    CliEnvironment environment(report);
    scrubline::SettingsModel settings;
    std::unique_ptr<common::HostFileSystem> fileSystem;
    // Settings and the file system are loaded under one try, so a registry error from either ends
    // the command before any signal handler or lock is set up.
    try {
        QStringList notices;
        settings = environment.settingsStore().LoadSettings(&notices);
        report.notices(notices);
        fileSystem = environment.fileSystem();
    } catch (const common::RegistryError& error) {
        return report.registryFailure(error);
    }

    // The flag is cleared in case an earlier run in this process left it set; the old handler is
    // kept, and the guard restores it on every early return.
    g_interrupted = 0;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    struct sigaction previous {};
    ::sigaction(SIGINT, &action, &previous);
    auto restoreInterrupt = qScopeGuard([&previous] { ::sigaction(SIGINT, &previous, nullptr); });

    // A run that disposes of files waits for one that does (the window's, a timer's): from its search on,
    // so that it lists what the other left.
    common::CleanupRunLock lock(common::stateFolder(QStringLiteral("scrubline")));
    // Only a run that disposes of files takes the lock; a listing run searches without waiting for
    // others.
    if (process) {
        common::CleanupRunLock::State taken = lock.tryTake();
        if (taken == common::CleanupRunLock::State::Busy) {
            if (parser.isSet(QStringLiteral("no-wait"))) {
                report.failure(common::CleanupRunLock::busyText());
                return ExitBusy;
            }
            report.notices({common::CleanupRunLock::busyText() + QStringLiteral("; waiting for it to finish")});
            context.err.flush();
            // The predicate turns false once Ctrl+C sets the flag; a Busy result then means the
            // wait was stopped, and the command ends before any search.
            taken = lock.wait([] { return g_interrupted == 0; });
            if (taken == common::CleanupRunLock::State::Busy)
                return report.failure(QStringLiteral("stopped while waiting; nothing was searched or disposed of"));
        }
        // A lock that cannot be used at all is only reported, and the run goes on unguarded.
        if (taken == common::CleanupRunLock::State::Failed)
            report.notices({lock.error() + QStringLiteral("; going on without waiting for other runs")});
    }

    scrubline::ResultList results;
    const scrubline::SmartCompare compare(environment.locale(), QLocale::system());
    TerminalRunView view(context.err, results, compare, environment.locale());
    TerminalDisposalView disposalView(context.out, context.err, assumeYes);
    scrubline::QuietArchiveEvents events;
    common::LnkShortcutReader reader(*fileSystem);
    const scrubline::ArchiveStore archives = scrubline::ArchiveStore::inDataFolder(fileSystem->driveMap());
    // Every path the shell is given is turned into a host path through the archive store and the
    // file system.
    common::PosixShell shell(
        [&fileSystem, &archives](const QString& path) { return archives.hostPathFor(*fileSystem, path); });
    scrubline::CleanupPipeline pipeline({*fileSystem, reader, shell, archives, environment.clock(), environment.locale()},
                                        view, disposalView, events);
    scrubline::CleanupRun& run = pipeline.run();
    scrubline::RunState state;
    state.BootRun = parser.isSet(QStringLiteral("boot"));
    // The cancel hook is set before start, so a Ctrl+C during the search reaches run.stop with the
    // same state the run updates.
    view.setCancel([&run, &state] { run.stop(state); });

    int status = ExitOk;
    scrubline::RunLog log;
    try {
        run.start(settings.Entries, results, state);
        view.processEvents();  // a Ctrl+C during the last adding phase still counts as a stop
    } catch (const scrubline::ConversionError& error) {
        log.errors << common::shownText(error.text());
        status = report.failure(error.text());
    }
    // The guard is dismissed and the old handler restored here, so a Ctrl+C during printing and
    // disposal goes back to the earlier handler instead of setting the flag.
    restoreInterrupt.dismiss();
    ::sigaction(SIGINT, &previous, nullptr);
    view.reportOmissions(parser.isSet(QStringLiteral("verbose")));

    // Results are printed even after a conversion error or a stop, so what was found before is
    // still shown.
    printResults(context.out, results, environment.locale(), *format, view.statusText(1));
    const qsizetype found = results.count();
    scrubline::StatCounters done;
    // Disposal happens only when the search ended without an error and was not stopped.
    if (process && status == ExitOk && !state.Aborted)
        status = processResults(context, environment, pipeline.disposal(), disposalView, events, settings, results,
                                state, done, log);
    if (unattended) {
        log.omissions = view.omissions();
        // A stopped run sends no notification even with Notify on; found is the count taken before
        // disposal, the same one just printed.
        finishUnattended(context, environment.clock(), settings.Notify && !state.Aborted, found, done, log);
    }
    return status;
}

}  // namespace cli
