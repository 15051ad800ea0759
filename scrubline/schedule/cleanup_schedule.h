#pragma once

#include "common/task_scheduler.h"

#include <QLocale>
#include <QObject>
#include <QStringList>
#include <optional>

namespace scrubline {

// Cleaning on a schedule: the start-up run's entries, disposed of as the start-up run does, started by the
// system's scheduler once a day, week or month through the terminal front end. The window's dialog and
// "scrubline-cli schedule" both work through it.
class CleanupSchedule : public QObject {
    Q_OBJECT

public:
    // cliProgram: the host path of scrubline-cli, which the scheduler starts.
    CleanupSchedule(common::TaskScheduler& scheduler, QString cliProgram, QObject* parent = nullptr);

    // "off", "daily", "weekly", "monthly"; periodFromWord compares exactly.
    static QString periodWord(common::SchedulePeriod period);
    static std::optional<common::SchedulePeriod> periodFromWord(const QString& word);
    // What the scheduled run starts with: the start-up entries, processed unasked, logged and announced.
    static QStringList runArguments();

    common::ScheduledTask task(common::SchedulePeriod period) const;
    // Writes the task for the period, or removes it for Off; throws common::ScheduleError.
    common::ScheduleChange setPeriod(common::SchedulePeriod period);
    common::ScheduleState state() const { return m_scheduler.state(); }

    // The state as lines for a person: the period, the next run and how the last one ended.
    static QStringList describe(const common::ScheduleState& state);

Q_SIGNALS:
    // The schedule was written or removed.
    void changed();

private:
    common::TaskScheduler& m_scheduler;
    QString m_cliProgram;
};

}  // namespace scrubline
