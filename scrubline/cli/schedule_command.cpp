/*
 * Implements the schedule subcommand. It reads one word, maps it to a SchedulePeriod through
 * CleanupSchedule, and then either prints the schedule's state or sets the period on a systemd
 * user timer named scrubline-cleanup in the default unit folder. The timer is handed to
 * CleanupSchedule together with this program's own path. A ScheduleError raised while setting the
 * period becomes a failure, and any note the change returns is printed after the confirmation
 * line.
 */
#include "scrubline/cli/cli_commands.h"
#include "scrubline/cli/cli_reporter.h"
#include "scrubline/cli/command_line.h"

#include "common/posix/systemd_user_timer.h"
#include "common/shown_text.h"
#include "scrubline/schedule/cleanup_schedule.h"

#include <QCommandLineParser>
#include <QCoreApplication>

namespace cli {

// Exactly one word is required: a period word, "off" or "status".
int runSchedule(CliContext& context) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Cleans on a schedule: the entries of the start-up run, disposed of as the start-up run does, once a day, "
        "week or month, as a systemd user timer.\n"
        "  schedule daily|weekly|monthly  writes ~/.config/systemd/user/scrubline-cleanup.service and .timer\n"
        "                                 and turns the timer on with systemctl --user\n"
        "  schedule off                   turns the timer off and removes both files\n"
        "  schedule status                the period, the next run and how the last run ended\n"
        "Each run writes the last run's log, adds to the statistics and, unless the Notify option is off, shows "
        "a desktop notification of what it freed. Where no user manager is running the files are still "
        "written, and the command says how to turn them on."));
    parser.addHelpOption();
    parser.addPositionalArgument(QStringLiteral("period"), QStringLiteral("daily, weekly, monthly, off or status"),
                                 QStringLiteral("daily|weekly|monthly|off|status"));
    const CliReporter report(context, "schedule");
    // A returned value means the command is already finished with that exit code, and it is passed
    // on unchanged.
    if (const std::optional<int> status = parseCommandLine(parser, context, "schedule"))
        return *status;
    const QStringList args = parser.positionalArguments();
    const QString word = args.value(0);
    const std::optional<common::SchedulePeriod> period = scrubline::CleanupSchedule::periodFromWord(word);
    // With no arguments, value(0) gives an empty word, which fails. Two or more words fail the
    // size test even when the first one is valid. "off" must map to a period, because
    // SchedulePeriod::Off is handled further down.
    if (args.size() != 1 || (!period && word != QLatin1String("status")))
        return report.usageError(QStringLiteral("use 'schedule daily', 'weekly', 'monthly', 'off' or 'status'"));

    common::SystemdUserTimer timer(common::SystemdUserTimer::defaultUnitFolder(), QStringLiteral("scrubline-cleanup"));
    scrubline::CleanupSchedule schedule(timer, QCoreApplication::applicationFilePath());
    // Only "status" gets here without a period; its lines are printed and the timer is left
    // unchanged.
    if (!period) {
        for (const QString& line : scrubline::CleanupSchedule::describe(schedule.state()))
            context.out << line << '\n';
        return ExitOk;
    }
    try {
        const common::ScheduleChange change = schedule.setPeriod(*period);
        // Off gets its own message naming the removed timer file. The other periods echo the word
        // exactly as the user typed it.
        if (*period == common::SchedulePeriod::Off)
            context.out << "Cleaning on a schedule is off; " << common::shownText(timer.timerPath())
                        << " and its service are removed.\n";
        else
            context.out << "Cleaning on a schedule: " << word << ", written to "
                        << common::shownText(timer.timerPath()) << " and its service.\n";
        // The change's note is printed only when it has text, escaped by shownText.
        if (!change.note.isEmpty())
            context.out << common::shownText(change.note) << '\n';
    } catch (const common::ScheduleError& error) {
        return report.failure(common::shownText(error.text()));
    }
    return ExitOk;
}

}  // namespace cli
