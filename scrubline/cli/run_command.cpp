#include "common/posix/host_file_system.h"
#include "common/posix/lnk_shortcut_reader.h"
#include "scrubline/cli/cli_commands.h"
#include "scrubline/cli/cli_environment.h"
#include "scrubline/cli/result_printer.h"
#include "scrubline/model/condition.h"
#include "scrubline/model/settings_store.h"
#include "scrubline/search/cleanup_run.h"
#include "scrubline/search/file_scan.h"
#include "scrubline/search/result_adder.h"
#include "scrubline/search/result_list.h"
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
class TerminalRunView final : public scrubline::RunView {
public:
    TerminalRunView(QTextStream& err, scrubline::ResultList& results, const scrubline::SmartCompare& compare)
        : m_err(err), m_results(results), m_compare(compare), m_showProgress(::isatty(STDERR_FILENO) == 1) {}

    void setCancel(std::function<void()> cancel) { m_cancel = std::move(cancel); }

    QString statusText(int panel) const override { return m_status[panel]; }
    void setStatusText(int panel, const QString& text) override { m_status[panel] = text; }
    void showProgress() override {}
    void hideProgress() override {}
    void setProgressMaximum(int) override {}
    void setProgressPosition(int) override {}
    QString progressTitle() const override { return m_title; }
    void setProgressTitle(const QString& text) override {
        m_title = text;
        if (m_showProgress && !text.trimmed().isEmpty()) {
            m_err << text << '\n';
            m_err.flush();
        }
    }
    void setProgressPath(const QString&) override {}
    void setProgressPhase(const QString&) override {}
    void processEvents() override {
        if (g_interrupted && m_cancel) {
            g_interrupted = 0;
            m_cancel();
        }
    }
    void sortResultsByName() override {
        m_results.sort([this](const scrubline::ResultItem& a, const scrubline::ResultItem& b) {
            return m_compare.compare(a.Name, b.Name) < 0;
        });
    }
    void shortcutUnreadable(const QString& path, const QString& text) override {
        m_err << "scrubline-cli: " << path << ": " << text << '\n';
    }

private:
    QTextStream& m_err;
    scrubline::ResultList& m_results;
    const scrubline::SmartCompare& m_compare;
    const bool m_showProgress;
    QString m_status[2];
    QString m_title;
    std::function<void()> m_cancel;
};

}  // namespace

int runRun(CliContext& context) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Runs the stored cleanup entries of a manual run (or of a start-up run with --boot) and prints the files "
        "found. Changes no file. Ctrl+C stops the run and still prints what was found before."));
    parser.addHelpOption();
    parser.addOption({QStringLiteral("boot"), QStringLiteral("Run the entries of a start-up run.")});
    parser.addOption({QStringLiteral("format"), QStringLiteral("Output format: text, tsv or json."),
                      QStringLiteral("FORMAT"), QStringLiteral("text")});
    if (!parser.parse(QStringList{QStringLiteral("scrubline-cli run")} + context.args)) {
        context.err << "scrubline-cli run: " << parser.errorText() << '\n';
        return ExitUsage;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        context.out << parser.helpText();
        return ExitOk;
    }
    const std::optional<ResultFormat> format = parseResultFormat(parser.value(QStringLiteral("format")));
    if (!format || !parser.positionalArguments().isEmpty()) {
        context.err << "scrubline-cli run: the format is text, tsv or json, and no further arguments are taken\n";
        return ExitUsage;
    }

    CliEnvironment environment;
    scrubline::SettingsModel settings;
    std::unique_ptr<common::HostFileSystem> fileSystem;
    try {
        settings = scrubline::SettingsStore(environment.registry(), environment.locale(), environment.clock())
                       .LoadSettings();
        fileSystem = environment.fileSystem();
    } catch (const common::RegistryError& error) {
        context.err << "scrubline-cli run: " << error.text() << '\n';
        return ExitFailure;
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
        context.err << "scrubline-cli run: " << error.text() << '\n';
        status = ExitFailure;
    }
    ::sigaction(SIGINT, &previous, nullptr);

    printResults(context.out, results, *format, view.statusText(1));
    return status;
}

}  // namespace cli
