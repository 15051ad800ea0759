/*
 * Implements the stats subcommand. It prints the disposal totals stored in the settings as a small
 * aligned table. With --reset it first starts a new period in the stored settings and then prints
 * the result. Totals are read or changed through SettingsStore, and any notices the store returns
 * are reported before the table. Statistics supplies the caption and the count and byte texts that
 * line up with the rows Deleted, Recycled, Archived and Total.
 */
#include "scrubline/cli/cli_commands.h"
#include "scrubline/cli/cli_environment.h"
#include "scrubline/cli/cli_reporter.h"
#include "scrubline/cli/command_line.h"

#include "scrubline/disposal/statistics.h"
#include "scrubline/model/settings_store.h"

#include <algorithm>

namespace cli {

namespace {

const char* const kUsage =
    "Usage: scrubline-cli stats [--reset]\n"
    "Prints the totals of deleted, recycled and archived files and bytes since their start date.\n"
    "\n"
    "  --reset     start a new period today with every total at zero, as the statistics window's Reset\n"
    "  -h, --help  print this help and exit\n";

// Both widths start at 5, the length of "Files" and "Bytes", and grow to the longest text; row
// titles get a fixed 10, which fits "Recycled:". For example, counts of lengths 3 and 7 give a
// width of 7. counts and bytes are indexed for all four rows, so each must hold at least four
// texts.
void print(CliContext& context, const scrubline::Statistics& stats) {
    const QStringList counts = stats.countTexts();
    const QStringList bytes = stats.byteTexts();
    const QStringList rows{QStringLiteral("Deleted:"), QStringLiteral("Recycled:"), QStringLiteral("Archived:"),
                           QStringLiteral("Total:")};
    int countWidth = 5;
    int bytesWidth = 5;
    for (int i = 0; i < rows.size(); ++i) {
        countWidth = std::max(countWidth, int(counts[i].size()));
        bytesWidth = std::max(bytesWidth, int(bytes[i].size()));
    }
    context.out << stats.caption() << '\n'
                << QString().leftJustified(10) << QStringLiteral("Files").rightJustified(countWidth) << "  "
                << QStringLiteral("Bytes").rightJustified(bytesWidth) << '\n';
    for (int i = 0; i < rows.size(); ++i)
        context.out << rows[i].leftJustified(10) << counts[i].rightJustified(countWidth) << "  "
                    << bytes[i].rightJustified(bytesWidth) << '\n';
}

}  // namespace

// Each argument is either a help option, which prints kUsage at once, or --reset; anything else is
// a usage error. Giving --reset more than once is accepted.
int runStats(CliContext& context) {
    const CliReporter report(context, "stats");
    bool reset = false;
    for (const QString& arg : context.args) {
        if (isHelpOption(arg)) {
            context.out << kUsage;
            return ExitOk;
        }
        if (arg != QLatin1String("--reset"))
            return report.usageError(QStringLiteral("unknown argument '%1'").arg(arg), kUsage);
        reset = true;
    }

    CliEnvironment environment(report);
    scrubline::SettingsStore store = environment.settingsStore();
    QStringList notices;
    try {
        scrubline::StatCounters counters;
        if (reset) {
            // The reset runs inside changeSettings, so the new counters are stored, and the same
            // counters are copied out for printing.
            store.changeSettings(
                [&](scrubline::SettingsModel& settings) {
                    scrubline::Statistics(settings.Stats, environment.locale(), environment.clock()).Reset();
                    counters = settings.Stats;
                },
                &notices);
        } else {
            // Without --reset the stored counters are only read.
            counters = store.LoadSettings(&notices).Stats;
        }
        report.notices(notices);
        const scrubline::Statistics stats(counters, environment.locale(), environment.clock());
        print(context, stats);
    } catch (const common::RegistryError& error) {
        return report.registryFailure(error);
    }
    return ExitOk;
}

}  // namespace cli
