#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>

namespace common {

// How often a scheduled task runs.
enum class SchedulePeriod { Off, Daily, Weekly, Monthly };

// A program the system starts on its own, in the background, once per period.
struct ScheduledTask {
    QString description;
    QString program;  // absolute host path
    QStringList arguments;
    SchedulePeriod period = SchedulePeriod::Daily;
};

// What changing the schedule did.
struct ScheduleChange {
    bool applied = false;  // the system's scheduler took the change at once
    // What the user still has to do, or why the scheduler could not be told; empty when applied.
    QString note;
};

// The schedule as the system's scheduler reports it.
struct ScheduleState {
    SchedulePeriod period = SchedulePeriod::Off;  // as written; Off when no task is written
    bool reached = false;                         // the scheduler answered
    QString unreachedReason;                      // why not, when it did not
    bool enabled = false;                         // the scheduler will start the task
    std::optional<QDateTime> nextRun;
    std::optional<QDateTime> lastRun;
    QString lastResult;  // the scheduler's word for how the last run ended ("success", "exit-code"); empty before one
    std::optional<int> lastExitStatus;
};

// A task's files could not be written or removed.
class ScheduleError : public std::runtime_error {
public:
    explicit ScheduleError(const QString& text) : std::runtime_error(text.toStdString()), m_text(text) {}
    QString text() const { return m_text; }

private:
    QString m_text;
};

// The system's scheduler of the user's background tasks, for one task of the program.
class TaskScheduler {
public:
    virtual ~TaskScheduler() = default;
    // Writes the task and turns it on; throws ScheduleError when it cannot be written.
    virtual ScheduleChange install(const ScheduledTask& task) = 0;
    // Turns the task off and removes it; throws ScheduleError when it cannot be removed.
    virtual ScheduleChange remove() = 0;
    virtual ScheduleState state() const = 0;
};

}  // namespace common
