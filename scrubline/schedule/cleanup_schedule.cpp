/*
 * Turns a schedule period into a scheduler task that starts the terminal front end with fixed
 * arguments, then installs that task or removes it. It also turns the scheduler's reported state
 * into lines a person can read. kPeriods holds each period's word in both directions, and
 * setPeriod emits changed after the scheduler call returns.
 */
#include "scrubline/schedule/cleanup_schedule.h"

#include "common/shown_text.h"

#include <array>

namespace scrubline {

namespace {

using common::SchedulePeriod;

// A period missing from this table gets an empty word, and a word that is not listed gives no
// period.
constexpr std::array kPeriods{std::pair{SchedulePeriod::Off, "off"}, std::pair{SchedulePeriod::Daily, "daily"},
                              std::pair{SchedulePeriod::Weekly, "weekly"},
                              std::pair{SchedulePeriod::Monthly, "monthly"}};

// Converted to local time, to the minute.
QString timeText(const QDateTime& time) { return time.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm")); }

}  // namespace

CleanupSchedule::CleanupSchedule(common::TaskScheduler& scheduler, QString cliProgram, QObject* parent)
    : QObject(parent), m_scheduler(scheduler), m_cliProgram(std::move(cliProgram)) {}

QString CleanupSchedule::periodWord(SchedulePeriod period) {
    for (const auto& [value, word] : kPeriods)
        if (value == period)
            return QLatin1String(word);
    return QString();
}

std::optional<SchedulePeriod> CleanupSchedule::periodFromWord(const QString& word) {
    for (const auto& [value, text] : kPeriods)
        if (word == QLatin1String(text))
            return value;
    return std::nullopt;
}

QStringList CleanupSchedule::runArguments() {
    return {QStringLiteral("run"), QStringLiteral("--boot"), QStringLiteral("--process"), QStringLiteral("--yes"),
            QStringLiteral("--unattended")};
}

common::ScheduledTask CleanupSchedule::task(SchedulePeriod period) const {
    return {QStringLiteral("Scrubline cleanup of the start-up entries"), m_cliProgram, runArguments(), period};
}

// Off removes the task rather than installing one; if the scheduler throws, changed is not
// emitted.
common::ScheduleChange CleanupSchedule::setPeriod(SchedulePeriod period) {
    const common::ScheduleChange change =
        period == SchedulePeriod::Off ? m_scheduler.remove() : m_scheduler.install(task(period));
    Q_EMIT changed();
    return change;
}

QStringList CleanupSchedule::describe(const common::ScheduleState& state) {
    QStringList lines{QStringLiteral("Cleaning on a schedule: %1").arg(periodWord(state.period))};
    // When the scheduler cannot be reached, only the period line is given, plus the reason unless
    // the period is Off; no next or last run is reported.
    if (!state.reached) {
        if (state.period != SchedulePeriod::Off)
            lines << QStringLiteral("systemd's user manager could not be reached (%1); the next run is not known")
                         .arg(common::shownText(state.unreachedReason));
        return lines;
    }
    // The next-run line appears only for an active period: a stopped timer, a known time, or
    // nothing planned yet.
    if (state.period != SchedulePeriod::Off) {
        if (!state.enabled)
            lines << QStringLiteral("Next run: none, the timer is not running");
        else if (state.nextRun)
            lines << QStringLiteral("Next run: %1").arg(timeText(*state.nextRun));
        else
            lines << QStringLiteral("Next run: not planned yet");
    }
    if (!state.lastRun) {
        lines << QStringLiteral("Last run: none yet");
    } else {
        // An empty result reads as still running or unknown; a non-zero exit status is appended,
        // for example ", exit status 2".
        QString ending = state.lastResult.isEmpty() ? QStringLiteral("still running or not known")
                                                    : common::shownText(state.lastResult);
        if (state.lastExitStatus && *state.lastExitStatus != 0)
            ending += QStringLiteral(", exit status %1").arg(*state.lastExitStatus);
        lines << QStringLiteral("Last run: %1, %2").arg(timeText(*state.lastRun), ending);
    }
    return lines;
}

}  // namespace scrubline
