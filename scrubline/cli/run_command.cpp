#include "common/posix/host_file_system.h"
#include "common/posix/posix_shell.h"
#include "common/posix/lnk_shortcut_reader.h"
#include "scrubline/cli/cli_commands.h"
#include "scrubline/cli/cli_environment.h"
#include "scrubline/cli/command_line.h"
#include "scrubline/cli/cli_reporter.h"
#include "scrubline/cli/result_printer.h"
#include "scrubline/disposal/disposal.h"
#include "scrubline/disposal/disposal_view.h"
#include "scrubline/disposal/archive_events.h"
#include "scrubline/disposal/archive_store.h"
#include "scrubline/disposal/zip_archive_writer.h"
#include "scrubline/model/condition.h"
#include "scrubline/model/settings_store.h"
#include "scrubline/search/cleanup_run.h"
#include "scrubline/search/file_scan.h"
#include "scrubline/search/omission_report.h"
#include "scrubline/search/result_adder.h"
#include "scrubline/search/result_list.h"
#include "scrubline/search/result_sort.h"
#include "scrubline/search/run_view.h"
#include "scrubline/search/smart_compare.h"

#include <QCommandLineParser>
#include <csignal>
#include <unistd.h>

namespace cli {

namespace {

volatile std::sig_atomic_t g_interrupted = 0;

void onInterrupt(int) { g_interrupted = 1; }

// The terminal's side of a run: texts kept, progress to standard error when it is a terminal,
// Ctrl+C turned into the Cancel button.
class TerminalRunView final : public scrubline::QuietRunView {
public:
    TerminalRunView(QTextStream& err, scrubline::ResultList& results, const scrubline::SmartCompare& compare)
        : m_err(err), m_results(results), m_compare(compare), m_showProgress(::isatty(STDERR_FILENO) == 1) {}

    void setCancel(std::function<void()> cancel) { m_cancel = std::move(cancel); }

    void setProgressTitle(const QString& text) override {
        QuietRunView::setProgressTitle(text);
        if (m_showProgress && !text.trimmed().isEmpty()) {
            m_err << text << '\n';
            m_err.flush();
        }
    }
    void processEvents() override {
        if (g_interrupted && m_cancel) {
            g_interrupted = 0;
            m_cancel();
        }
    }
    void sortResultsByName() override {
        scrubline::sortResults(m_results, 0, true, m_compare);
    }
    void fileOmitted(const QString& path, const QString& text) override { m_omissions.add(path, text); }

    // What the run left out, to standard error: every omission with verbose, else the summary.
    void reportOmissions(bool verbose) {
        for (const QString& line : verbose ? m_omissions.allLines() : m_omissions.summaryLines())
            m_err << "scrubline-cli run: " << line << '\n';
        m_err.flush();
    }

private:
    QTextStream& m_err;
    scrubline::ResultList& m_results;
    const scrubline::SmartCompare& m_compare;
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

    bool confirm(const QString& question) override {
        if (m_assumeYes)
            return true;
        m_out << question << " [y/N] ";
        m_out.flush();
        QTextStream in(stdin);
        const QString answer = in.readLine().trimmed();
        m_declined = answer.compare(QLatin1String("y"), Qt::CaseInsensitive) != 0 &&
                     answer.compare(QLatin1String("yes"), Qt::CaseInsensitive) != 0;
        return !m_declined;
    }
    void showFailures(const QString& message) override {
        m_failed = true;
        m_err << message << '\n';
    }

    bool failed() const { return m_failed; }
    bool declined() const { return m_declined; }

private:
    QTextStream& m_out;
    QTextStream& m_err;
    const bool m_assumeYes;
    bool m_failed = false;
    bool m_declined = false;
};

// Disposes of every result by its own action and adds what was done to the stored counters.
int processResults(CliContext& context, CliEnvironment& environment, common::HostFileSystem& fileSystem,
                   const scrubline::SettingsModel& settings, bool assumeYes, scrubline::ResultList& results,
                   scrubline::RunState& state) {
    results.setAllSelected(true);
    if (results.isEmpty())
        return ExitOk;
    common::PosixShell shell([&fileSystem](const QString& path) { return fileSystem.hostPath(path); });
    const scrubline::ArchiveStore archives = scrubline::ArchiveStore::inDataFolder(fileSystem.driveMap());
    scrubline::QuietArchiveEvents events;
    scrubline::ZipArchiveWriter archive(archives, fileSystem, shell, environment.clock(), environment.locale(), events);
    TerminalDisposalView view(context.out, context.err, assumeYes);
    scrubline::Disposal disposal(
        shell, archive, [&fileSystem](const QString& path) { return fileSystem.exists(path); },
        environment.locale(), view);
    scrubline::StatCounters counters = settings.Stats;
    disposal.DisposeFiles({QStringLiteral("PROCESS"), settings.Confirm, false, {}}, results, state, counters);
    for (const QString& message : events.messages())
        context.err << "scrubline-cli run: " << message << '\n';
    if (state.Aborted || view.declined()) {
        context.out << "Nothing was disposed of.\n";
        return ExitOk;
    }
    const scrubline::StatCounters done = counters - settings.Stats;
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
        return CliReporter(context, "run").failure(QStringLiteral("the counters were not saved: ") + error.text());
    }
    return view.failed() ? ExitFailure : ExitOk;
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
    parser.addOption({QStringLiteral("verbose"),
                      QStringLiteral("Name every folder and file the run left out; without it, folders that could "
                                     "not be read for want of permission are counted in one line.")});
    const CliReporter report(context, "run");
    if (const std::optional<int> status = parseCommandLine(parser, context, "run"))
        return *status;
    const std::optional<ResultFormat> format = parseResultFormat(parser.value(QStringLiteral("format")));
    if (!format || !parser.positionalArguments().isEmpty())
        return report.usageError(
            QStringLiteral("the format is text, tsv or json, and no further arguments are taken"));

    const bool process = parser.isSet(QStringLiteral("process"));
    const bool assumeYes = parser.isSet(QStringLiteral("yes"));
    if (assumeYes && !process)
        return report.usageError(QStringLiteral("--yes goes with --process"));
    if (process && !assumeYes && ::isatty(STDIN_FILENO) != 1)
        return report.usageError(QStringLiteral(
            "--process without a terminal to ask on; add --yes to dispose of the files unasked"));

    CliEnvironment environment;
    scrubline::SettingsModel settings;
    std::unique_ptr<common::HostFileSystem> fileSystem;
    try {
        QStringList notices;
        settings = environment.settingsStore().LoadSettings(&notices);
        report.notices(notices);
        fileSystem = environment.fileSystem();
    } catch (const common::RegistryError& error) {
        return report.registryFailure(error);
    }

    scrubline::ResultList results;
    const scrubline::SmartCompare compare(environment.locale(), QLocale::system());
    TerminalRunView view(context.err, results, compare);
    common::LnkShortcutReader reader(*fileSystem);
    scrubline::ShortcutCheck shortcuts(reader, *fileSystem, view);
    scrubline::ResultAdder adder(*fileSystem, shortcuts, environment.locale(), view);
    scrubline::TFileScan scan(*fileSystem, environment.clock(), environment.locale());
    scan.setFileType({scrubline::ftReadOnly, scrubline::ftHidden, scrubline::ftArchive, scrubline::ftNormal});
    scan.setProcessMessages([&view] { view.processEvents(); });
    scrubline::CleanupRun run(scan, adder, view);
    scrubline::RunState state;
    state.BootRun = parser.isSet(QStringLiteral("boot"));
    view.setCancel([&run, &state] { run.EBAbortClick(state); });

    g_interrupted = 0;
    struct sigaction action {};
    action.sa_handler = onInterrupt;
    struct sigaction previous {};
    ::sigaction(SIGINT, &action, &previous);
    int status = ExitOk;
    try {
        run.SpeedButton3Click(settings.Entries, results, state);
        view.processEvents();  // a Ctrl+C during the last adding phase still counts as a stop
    } catch (const scrubline::ConversionError& error) {
        status = report.failure(error.text());
    }
    ::sigaction(SIGINT, &previous, nullptr);
    view.reportOmissions(parser.isSet(QStringLiteral("verbose")));

    printResults(context.out, results, *format, view.statusText(1));
    if (process && status == ExitOk && !state.Aborted)
        status = processResults(context, environment, *fileSystem, settings, assumeYes, results, state);
    return status;
}

}  // namespace cli
