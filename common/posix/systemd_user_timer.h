#pragma once

#include "common/task_scheduler.h"

#include <QProcessEnvironment>

namespace common {

// One user service and its timer under systemd's user manager: <unitFolder>/<name>.service, a
// one-shot run of the task at the lowest CPU and I/O priority, and <name>.timer, which starts it once per
// period and catches up a run missed while the machine was off. Turned on and read back through
// "systemctl --user". Where no user manager answers (a container, CI) the files are still written and
// the change says how to turn them on.
class SystemdUserTimer final : public TaskScheduler {
public:
    SystemdUserTimer(QString unitFolder, QString name);

    // $XDG_CONFIG_HOME/systemd/user, where the user manager looks for the user's own units.
    static QString defaultUnitFolder();

    QString servicePath() const;
    QString timerPath() const;

    ScheduleChange install(const ScheduledTask& task) override;
    ScheduleChange remove() override;
    ScheduleState state() const override;

    // The unit files' texts; throws ScheduleError for a program or argument no unit can hold (a control
    // character; a quote or backslash in the program's path).
    static QString serviceText(const ScheduledTask& task);
    static QString timerText(const ScheduledTask& task);
    // "daily", "weekly", "monthly" (systemd's calendar shorthands); empty for Off.
    static QString calendarWord(SchedulePeriod period);
    static std::optional<SchedulePeriod> periodOfCalendar(const QString& word);
    // What "systemctl show --timestamp=unix" printed for the timer and for its service.
    static ScheduleState stateFromProperties(const QString& timerProperties, const QString& serviceProperties);

private:
    struct Reply {
        bool ok = false;
        QString out;
        QString error;  // the first line systemctl wrote to standard error, or why it did not run
    };
    Reply systemctl(const QStringList& arguments) const;
    QString timerUnit() const;
    QString enableHint() const;

    QString m_unitFolder;
    QString m_name;
};

}  // namespace common
