/*
 * Schedules a task as a pair of systemd user units, NAME.service and NAME.timer, in one unit
 * folder, and reads their state back. install renders both texts first, writes them through
 * writePrivateStateFile, then runs systemctl --user enable, daemon-reload and restart. remove
 * disables and stops the timer, unlinks both files through the folder held by openPrivateFolder,
 * and reloads. state reads OnCalendar from the timer file and asks systemctl show for timestamps
 * and results, which stateFromProperties parses.
 */
#include "common/posix/systemd_user_timer.h"

#include "common/posix/descriptor.h"
#include "common/posix/private_folder.h"
#include "common/posix/system_failure.h"
#include "common/private_state_file.h"
#include "common/xdg_base_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>

#include <algorithm>

#include <fcntl.h>
#include <unistd.h>

namespace common {

namespace {

// Anything systemctl says past this is not needed; a stuck manager must not hold the command forever.
constexpr int kSystemctlTimeoutMs = 30000;
// Only this many bytes of the timer file are read when looking for its OnCalendar line.
constexpr qint64 kMostUnitBytes = 64 * 1024;

bool hasControlCharacter(const QString& text) {
    // Below 0x20, or DEL: a newline would end the ExecStart line and start a new setting.
    return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7f; });
}

// One word of a command line in a unit: always in double quotes, so blanks stay inside it; the quote
// and the backslash escaped, and "%" doubled so that systemd expands no specifier. Arguments double "$"
// too, against variable expansion, which systemd does not apply to the program itself.
QString unitWord(const QString& word, bool program) {
    if (hasControlCharacter(word))
        throw ScheduleError(QStringLiteral("A control character cannot stand in a unit's command line: %1").arg(word));
    // systemd refuses to start a program whose path holds a quote or a backslash.
    if (program && (word.contains(QLatin1Char('"')) || word.contains(QLatin1Char('\\'))))
        throw ScheduleError(QStringLiteral("systemd cannot start a program whose path holds a quote or a backslash: "
                                           "%1")
                                .arg(word));
    // Trace for the argument 50% $HOME say "hi": each % and $ is written twice and each quote gets
    // a backslash, giving "50%% $$HOME say \"hi\"".
    QString out = QStringLiteral("\"");
    for (QChar c : word) {
        if (c == QLatin1Char('"') || c == QLatin1Char('\\'))
            out += QLatin1Char('\\');
        else if (c == QLatin1Char('%') || (!program && c == QLatin1Char('$')))
            out += c;
        out += c;
    }
    return out + QLatin1Char('"');
}

// A text that must stay on one line of a unit (the description).
QString oneLine(const QString& text) {
    QString out = text;
    out.replace(QLatin1Char('\n'), QLatin1Char(' ')).replace(QLatin1Char('\r'), QLatin1Char(' '));
    // Example: "Backup\n100%" becomes "Backup 100%%".
    return out.replace(QLatin1Char('%'), QStringLiteral("%%"));
}

QMap<QString, QString> properties(const QString& text) {
    QMap<QString, QString> values;
    // Lines without "=", or starting with it, are skipped; a key seen twice keeps its last value,
    // as QMap::insert replaces.
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        if (equals > 0)
            values.insert(line.left(equals), line.mid(equals + 1).trimmed());
    }
    return values;
}

// "@1702512000" as "systemctl show --timestamp=unix" prints a time; nothing for an unset one.
std::optional<QDateTime> unixTime(const QString& text) {
    if (!text.startsWith(QLatin1Char('@')))
        return std::nullopt;
    bool ok = false;
    const qint64 seconds = text.mid(1).toLongLong(&ok);
    // An unparsable, zero or negative number counts as unset.
    if (!ok || seconds <= 0)
        return std::nullopt;
    return QDateTime::fromSecsSinceEpoch(seconds);
}

}  // namespace

SystemdUserTimer::SystemdUserTimer(QString unitFolder, QString name)
    : m_unitFolder(std::move(unitFolder)), m_name(std::move(name)) {}

QString SystemdUserTimer::defaultUnitFolder() {
    // The config base folder (XDG_CONFIG_HOME, with .config passed as the fallback), then
    // systemd/user.
    return QDir::cleanPath(xdgBaseFolder("XDG_CONFIG_HOME", QStringLiteral(".config"))) +
           QStringLiteral("/systemd/user");
}

QString SystemdUserTimer::servicePath() const {
    return m_unitFolder + QLatin1Char('/') + m_name + QStringLiteral(".service");
}
QString SystemdUserTimer::timerPath() const { return m_unitFolder + QLatin1Char('/') + timerUnit(); }
QString SystemdUserTimer::timerUnit() const { return m_name + QStringLiteral(".timer"); }

QString SystemdUserTimer::calendarWord(SchedulePeriod period) {
    switch (period) {
    case SchedulePeriod::Daily:
        return QStringLiteral("daily");
    case SchedulePeriod::Weekly:
        return QStringLiteral("weekly");
    case SchedulePeriod::Monthly:
        return QStringLiteral("monthly");
    case SchedulePeriod::Off:
        break;
    }
    // Off has no calendar word and gives an empty string; timerText refuses Off before asking for
    // one.
    return QString();
}

std::optional<SchedulePeriod> SystemdUserTimer::periodOfCalendar(const QString& word) {
    // The inverse of calendarWord over the three periods; an empty or unknown word gives nullopt.
    for (SchedulePeriod period : {SchedulePeriod::Daily, SchedulePeriod::Weekly, SchedulePeriod::Monthly})
        if (word == calendarWord(period))
            return period;
    return std::nullopt;
}

QString SystemdUserTimer::serviceText(const ScheduledTask& task) {
    QStringList words{unitWord(task.program, true)};
    for (const QString& argument : task.arguments)
        words << unitWord(argument, false);
    // Idle I/O and the lowest CPU priority: the run never competes with what the user is doing.
    return QStringLiteral("[Unit]\n"
                          "Description=%1\n"
                          "\n"
                          "[Service]\n"
                          "Type=oneshot\n"
                          "ExecStart=%2\n"
                          "Nice=19\n"
                          "IOSchedulingClass=idle\n")
        .arg(oneLine(task.description), words.join(QLatin1Char(' ')));
}

// %2 stands twice in the text, and the two-argument arg fills in both in one pass, so a "%1" or
// "%2" inside the description is not replaced again; "Backup" daily gives "Description=Backup,
// daily".
QString SystemdUserTimer::timerText(const ScheduledTask& task) {
    if (task.period == SchedulePeriod::Off)
        throw ScheduleError(QStringLiteral("A timer needs a period"));
    // Persistent: a run missed while the machine was off or the user logged out follows at the next start.
    return QStringLiteral("[Unit]\n"
                          "Description=%1, %2\n"
                          "\n"
                          "[Timer]\n"
                          "OnCalendar=%2\n"
                          "Persistent=true\n"
                          "\n"
                          "[Install]\n"
                          "WantedBy=timers.target\n")
        .arg(oneLine(task.description), calendarWord(task.period));
}

SystemdUserTimer::Reply SystemdUserTimer::systemctl(const QStringList& arguments) const {
    // systemctl is looked up on PATH at each call, and not finding it is reported like any other
    // failure.
    const QString program = QStandardPaths::findExecutable(QStringLiteral("systemctl"));
    if (program.isEmpty())
        return {false, QString(), QStringLiteral("systemctl was not found")};
    QProcess process;
    // --no-ask-password keeps systemctl from waiting on an authentication prompt.
    process.start(program, QStringList{QStringLiteral("--user"), QStringLiteral("--no-ask-password")} + arguments);
    if (!process.waitForFinished(kSystemctlTimeoutMs)) {
        // A call that outlasts the timeout is killed and reaped before its failure is returned.
        process.kill();
        process.waitForFinished();
        return {false, QString(), QStringLiteral("systemctl did not answer")};
    }
    const QString error =
        QString::fromLocal8Bit(process.readAllStandardError()).trimmed().section(QLatin1Char('\n'), 0, 0);
    // A crash counts as a failure whatever exit code it leaves.
    const bool ok = process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
    return {ok, QString::fromLocal8Bit(process.readAllStandardOutput()),
            ok ? QString() : (error.isEmpty() ? QStringLiteral("systemctl failed") : error)};
}

QString SystemdUserTimer::enableHint() const {
    return QStringLiteral("systemctl --user daemon-reload && systemctl --user enable --now %1").arg(timerUnit());
}

ScheduleChange SystemdUserTimer::install(const ScheduledTask& task) {
    // Both texts are built before any file is written, so a ScheduleError from unitWord or
    // timerText leaves the folder as it was. The service is written before the timer, and a
    // failing timer write leaves the new service in place.
    const QString service = serviceText(task);
    const QString timer = timerText(task);
    for (const auto& [name, text] : {std::pair{m_name + QStringLiteral(".service"), service},
                                     std::pair{timerUnit(), timer}}) {
        const QString error = writePrivateStateFile(m_unitFolder, name, text.toUtf8());
        if (!error.isEmpty())
            throw ScheduleError(error);
    }
    // Enabling links the timer into timers.target and needs no running manager: the timer starts at the
    // next login even where it cannot be started now.
    const Reply enabled = systemctl({QStringLiteral("enable"), timerUnit()});
    if (!enabled.ok)
        return {false, QStringLiteral("The timer could not be enabled (%1). To turn it on: %2")
                           .arg(enabled.error, enableHint())};
    // restart runs only after a reload succeeded, so the manager starts the timer from the newly
    // written files; started then holds whichever call failed.
    Reply started = systemctl({QStringLiteral("daemon-reload")});
    if (started.ok)
        started = systemctl({QStringLiteral("restart"), timerUnit()});
    if (!started.ok)
        return {false, QStringLiteral("systemd's user manager could not be reached (%1). The timer is enabled and "
                                      "starts at your next login; to start it now: %2")
                           .arg(started.error, enableHint())};
    return {true, QString()};
}

ScheduleChange SystemdUserTimer::remove() {
    // A dangling link counts as present, because QFileInfo::exists follows links and would miss
    // it.
    const auto present = [](const QString& path) { return QFileInfo::exists(path) || QFileInfo(path).isSymLink(); };
    if (!present(timerPath()) && !present(servicePath()))
        return {true, QString()};
    // Disable and stop run while the files still exist, and their results are reported only after
    // the files are gone, so a failing systemctl never leaves the units on disk.
    const Reply disabled = systemctl({QStringLiteral("disable"), timerUnit()});
    const Reply stopped = systemctl({QStringLiteral("stop"), timerUnit()});
    const PrivateFolder opened = openPrivateFolder(m_unitFolder);
    if (!opened.refusal.isEmpty())
        throw ScheduleError(
            QStringLiteral("%1 is not a private folder of this user: %2").arg(m_unitFolder, opened.refusal));
    if (opened.error != 0)
        throw ScheduleError(
            QStringLiteral("cannot open the folder %1: %2").arg(m_unitFolder, systemText(opened.error)));
    for (const QString& name : {timerUnit(), m_name + QStringLiteral(".service")}) {
        // A name already missing is not an error, so a pair that is only half installed is removed
        // as well.
        if (::unlinkat(opened.folder.get(), QFile::encodeName(name).constData(), 0) != 0 && errno != ENOENT)
            throw ScheduleError(QStringLiteral("cannot remove %1/%2: %3").arg(m_unitFolder, name, systemText(errno)));
    }
    if (!disabled.ok)
        return {false, QStringLiteral("The timer could not be disabled (%1); remove a link to it left in %2/"
                                      "timers.target.wants")
                           .arg(disabled.error, m_unitFolder)};
    // The reload comes after the unlink, so the manager drops the deleted units.
    const Reply reloaded = systemctl({QStringLiteral("daemon-reload")});
    if (!stopped.ok || !reloaded.ok)
        return {false, QStringLiteral("systemd's user manager could not be reached (%1); the timer is removed and "
                                      "does not start again")
                           .arg(stopped.ok ? reloaded.error : stopped.error)};
    return {true, QString()};
}

ScheduleState SystemdUserTimer::stateFromProperties(const QString& timerProperties, const QString& serviceProperties) {
    const QMap<QString, QString> timer = properties(timerProperties);
    const QMap<QString, QString> service = properties(serviceProperties);
    ScheduleState state;
    state.reached = true;
    // Enabled means both enabled on disk and active in the manager.
    state.enabled = timer.value(QStringLiteral("UnitFileState")) == QLatin1String("enabled") &&
                    timer.value(QStringLiteral("ActiveState")) == QLatin1String("active");
    state.nextRun = unixTime(timer.value(QStringLiteral("NextElapseUSecRealtime")));
    state.lastRun = unixTime(timer.value(QStringLiteral("LastTriggerUSec")));
    // Result and exit status are read only once the timer has fired.
    if (state.lastRun) {
        state.lastResult = service.value(QStringLiteral("Result"));
        bool ok = false;
        const int status = service.value(QStringLiteral("ExecMainStatus")).toInt(&ok);
        // The exit status counts only when the service has an exit time, so a status from a run
        // that has not ended is not reported.
        if (ok && unixTime(service.value(QStringLiteral("ExecMainExitTimestamp"))))
            state.lastExitStatus = status;
    }
    return state;
}

ScheduleState SystemdUserTimer::state() const {
    SchedulePeriod period = SchedulePeriod::Off;
    // The period comes from the timer file itself, opened through the private folder without
    // following a link; openat runs only on a valid folder descriptor.
    if (QFileInfo(m_unitFolder).isDir()) {
        const PrivateFolder opened = openPrivateFolder(m_unitFolder);
        const QByteArray name = QFile::encodeName(timerUnit());
        const Descriptor file(opened.folder.get() < 0
                                  ? -1
                                  : ::openat(opened.folder.get(), name.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
        QFile reader;
        // QFile's default DontCloseHandle leaves closing the descriptor to file.
        if (file.get() >= 0 && reader.open(file.get(), QIODevice::ReadOnly)) {
            for (const QByteArray& line : reader.read(kMostUnitBytes).split('\n'))
                if (line.startsWith("OnCalendar="))
                    period = periodOfCalendar(QString::fromUtf8(line.mid(11)).trimmed()).value_or(period);
        }
    }
    const QStringList timestamps{QStringLiteral("show"), QStringLiteral("--timestamp=unix")};
    const Reply timer = systemctl(timestamps + QStringList{
        timerUnit(), QStringLiteral("--property=UnitFileState,ActiveState,NextElapseUSecRealtime,LastTriggerUSec")});
    const Reply service = systemctl(timestamps + QStringList{
        m_name + QStringLiteral(".service"), QStringLiteral("--property=Result,ExecMainStatus,ExecMainExitTimestamp")});
    ScheduleState state;
    if (timer.ok && service.ok) {
        state = stateFromProperties(timer.out, service.out);
    } else {
        // The timer's error is reported when both calls failed.
        state.unreachedReason = timer.ok ? service.error : timer.error;
    }
    // The period read from the file is kept even when systemctl could not be reached.
    state.period = period;
    return state;
}

}  // namespace common
