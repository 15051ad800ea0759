/*
 * Tests the text of the systemd user service and timer units built for a scheduled task, and the
 * reading back of their state. Both unit texts are written to a temporary folder and judged by
 * systemd-analyze verify, so quoting of the program path and arguments is checked by systemd
 * itself. Command lines no unit can hold must throw ScheduleError. The property text that
 * systemctl prints for the timer and its service is parsed into a ScheduleState. Nothing here
 * installs or starts a unit.
 */
#include "common/posix/systemd_user_timer.h"

#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using common::SchedulePeriod;
using common::ScheduledTask;
using common::SystemdUserTimer;

namespace {

// systemd-analyze's verdict on unit files: empty when it has nothing to say. It runs as the user manager
// would, in a runtime folder of its own, and checks that the program to start exists.
QString verify(const QStringList& units, const QString& runtimeFolder) {
    QProcess analyze;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeFolder);
    analyze.setProcessEnvironment(env);
    // Merged channels put warnings from stderr into the same output, so any complaint makes the
    // result non-empty and fails the test.
    analyze.setProcessChannelMode(QProcess::MergedChannels);
    analyze.start(QStringLiteral("systemd-analyze"), QStringList{QStringLiteral("--user"), QStringLiteral("verify")} + units);
    // Waits at most 60 seconds; a hang becomes a failure message rather than a stuck test.
    if (!analyze.waitForFinished(60000))
        return QStringLiteral("systemd-analyze did not finish");
    const QString out = QString::fromLocal8Bit(analyze.readAll()).trimmed();
    // A non-zero exit keeps its code in the text, so even a silent failure yields a non-empty,
    // failing result.
    return analyze.exitCode() == 0 ? out : QStringLiteral("exit %1: %2").arg(analyze.exitCode()).arg(out);
}

// The folder gets a copy of /bin/true as the program, and the argument follows "run" on the
// command line.
struct ProgramCase {
    const char* name;
    const char* folder;    // below the temporary folder
    const char* argument;  // one more argument
};

void PrintTo(const ProgramCase& c, std::ostream* out) { *out << c.name; }

class UnitTextTest : public testing::TestWithParam<ProgramCase> {};

// Blanks, "%" and "$" in the program's folder, and quotes and backslashes in an argument too, give a unit
// that systemd accepts and that names the program where it is.
TEST_P(UnitTextTest, CommandLineVerifiesWithAnyNameOfTheProgram) {
    QTemporaryDir root;
    const QString folder = root.filePath(QString::fromUtf8(GetParam().folder));
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString program = folder + QStringLiteral("/scrubline-cli");
    // A real executable at the awkward path lets verify check that the program named in the unit
    // exists there.
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/true"), program));
    // The task's name holds a "%" too, so whatever of it the units carry is checked by verify as
    // well.
    const ScheduledTask task{QStringLiteral("Cleanup 100% of the time"), program,
                             {QStringLiteral("run"), QString::fromUtf8(GetParam().argument)}, SchedulePeriod::Weekly};
    QDir units(root.filePath(QStringLiteral("units")));
    ASSERT_TRUE(units.mkpath(QStringLiteral(".")));
    // Fixed names t.service and t.timer pair the two units, since a timer starts the service of
    // the same name unless told otherwise.
    for (const auto& [name, text] : {std::pair{QStringLiteral("t.service"), SystemdUserTimer::serviceText(task)},
                                     std::pair{QStringLiteral("t.timer"), SystemdUserTimer::timerText(task)}}) {
        QFile file(units.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(text.toUtf8());
    }
    QDir(root.path()).mkdir(QStringLiteral("run"));
    // The runtime folder is made owner-only (0700), as XDG_RUNTIME_DIR must be.
    QFile::setPermissions(root.filePath(QStringLiteral("run")), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    // An empty result means systemd-analyze exited 0 and printed nothing.
    EXPECT_EQ(verify({units.filePath(QStringLiteral("t.timer")), units.filePath(QStringLiteral("t.service"))},
                     root.filePath(QStringLiteral("run"))),
              QString());
    // Beyond verifying, the service must be a oneshot at lowest CPU priority with idle I/O, and
    // the timer weekly and persistent, so a missed run is made up later.
    const QString service = SystemdUserTimer::serviceText(task);
    EXPECT_TRUE(service.contains(QStringLiteral("\nType=oneshot\n"))) << service.toStdString();
    EXPECT_TRUE(service.contains(QStringLiteral("\nNice=19\nIOSchedulingClass=idle\n"))) << service.toStdString();
    EXPECT_TRUE(SystemdUserTimer::timerText(task).contains(QStringLiteral("\nOnCalendar=weekly\nPersistent=true\n")));
}

INSTANTIATE_TEST_SUITE_P(
    Names, UnitTextTest,
    testing::Values(ProgramCase{"plain", "bin", "--yes"}, ProgramCase{"blank", "my programs/bin", "two words"},
                    ProgramCase{"percent_and_dollar", "100%/$HOME", "%h$USER ${USER}"},
                    ProgramCase{"quote_and_backslash_in_an_argument", "bin", "'\"\\"}),
    [](const testing::TestParamInfo<ProgramCase>& info) { return std::string(info.param.name); });

// A line break would start a line of its own in the unit; systemd starts no program with a quote or a
// backslash in its path.
TEST(SystemdUserTimer, RefusesACommandLineNoUnitCanHold) {
    // The first two rows put a line break or a tab in an argument, the last two a quote or a
    // backslash in the program path; each must throw rather than return text.
    for (const auto& [program, argument] :
         {std::pair{"/bin/true", "a\nExecStart=/bin/sh"}, std::pair{"/bin/true", "tab\t"},
          std::pair{"/opt/a\"b/scrubline-cli", "run"}, std::pair{"/opt/a\\b/scrubline-cli", "run"}}) {
        const ScheduledTask task{QStringLiteral("x"), QString::fromUtf8(program), {QString::fromUtf8(argument)},
                                 SchedulePeriod::Daily};
        EXPECT_THROW(SystemdUserTimer::serviceText(task), common::ScheduleError) << program << ' ' << argument;
    }
}

// What "systemctl --user show --timestamp=unix" prints for the timer and its service.
struct PropertiesCase {
    const char* name;
    const char* timer;
    const char* service;
    bool enabled;
    qint64 next;  // seconds since the epoch; 0 for none
    qint64 last;
    const char* result;
    int exitStatus;  // -1 for none
};

void PrintTo(const PropertiesCase& c, std::ostream* out) { *out << c.name; }

class PropertiesTest : public testing::TestWithParam<PropertiesCase> {};

// Each row's two texts must parse into a reached state; an empty or "n/a" time becomes no value
// and "@seconds" becomes that moment.
TEST_P(PropertiesTest, ReadsTheStateTheManagerReports) {
    const PropertiesCase& c = GetParam();
    const common::ScheduleState state =
        SystemdUserTimer::stateFromProperties(QString::fromUtf8(c.timer), QString::fromUtf8(c.service));
    // reached must be true even for the not installed row, where most properties are empty.
    EXPECT_TRUE(state.reached);
    EXPECT_EQ(state.enabled, c.enabled);
    EXPECT_EQ(state.nextRun, c.next ? std::optional(QDateTime::fromSecsSinceEpoch(c.next)) : std::nullopt);
    EXPECT_EQ(state.lastRun, c.last ? std::optional(QDateTime::fromSecsSinceEpoch(c.last)) : std::nullopt);
    EXPECT_EQ(state.lastResult, QString::fromUtf8(c.result));
    EXPECT_EQ(state.lastExitStatus, c.exitStatus < 0 ? std::nullopt : std::optional(c.exitStatus));
}

// The rows show that key order does not matter, that Result and ExecMainStatus count only once a
// run is recorded (the first row has them but expects none), and that an enabled unit file with
// ActiveState=inactive reads as not enabled.
INSTANTIATE_TEST_SUITE_P(
    States, PropertiesTest,
    testing::Values(
        PropertiesCase{"waiting_for_its_first_run",
                       "UnitFileState=enabled\nActiveState=active\nNextElapseUSecRealtime=@1765929600\nLastTriggerUSec=\n",
                       "Result=success\nExecMainStatus=0\nExecMainExitTimestamp=\n", true, 1765929600, 0, "", -1},
        PropertiesCase{"after_a_good_run",
                       "ActiveState=active\nUnitFileState=enabled\nNextElapseUSecRealtime=@1765929600\n"
                       "LastTriggerUSec=@1765843200\n",
                       "Result=success\nExecMainStatus=0\nExecMainExitTimestamp=@1765843260\n", true, 1765929600,
                       1765843200, "success", 0},
        PropertiesCase{"after_a_failed_run",
                       "UnitFileState=enabled\nActiveState=active\nNextElapseUSecRealtime=@1765929600\n"
                       "LastTriggerUSec=@1765843200\n",
                       "Result=exit-code\nExecMainStatus=1\nExecMainExitTimestamp=@1765843260\n", true, 1765929600,
                       1765843200, "exit-code", 1},
        PropertiesCase{"enabled_but_stopped",
                       "UnitFileState=enabled\nActiveState=inactive\nNextElapseUSecRealtime=\nLastTriggerUSec=n/a\n",
                       "Result=success\nExecMainStatus=0\nExecMainExitTimestamp=\n", false, 0, 0, "", -1},
        PropertiesCase{"not_installed", "UnitFileState=\nActiveState=inactive\n", "Result=success\n", false, 0, 0, "",
                       -1}),
    [](const testing::TestParamInfo<PropertiesCase>& info) { return std::string(info.param.name); });

}  // namespace
