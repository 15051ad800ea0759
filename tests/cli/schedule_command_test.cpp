/*
 * Runs scrubline-cli schedule with HOME, the runtime folder and the session bus address all inside
 * one temporary folder. The bus address names a socket that nothing creates, so the command writes
 * systemd user units into its own config folder and finds no manager to talk to. Tests read back
 * the written service and timer, check them with systemd-analyze, and look for the enable link in
 * timers.target.wants. They also check the status output and check that "off" removes everything.
 */
#include "support/cli_process.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

// scrubline-cli schedule with its config folder in a temporary folder and no user manager to reach: the
// session bus and the runtime folder point where none runs, so no test ever changes the timers of the
// user who runs it.
class ScheduleCommandTest : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(QDir(m_root.path()).mkdir(QStringLiteral("run")));
        // The runtime folder is made readable, writable and searchable by its owner only.
        QFile::setPermissions(runtime(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        m_env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime());
        // No process listens at this path, so any attempt to reach the session bus fails.
        m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=") + runtime() + "/no-bus");
        m_env.insert(QStringLiteral("HOME"), m_root.path());
    }

    // Every run gets m_env, so the redirected home, runtime folder and bus apply to each command.
    CliResult cli(const QStringList& args) { return runCli(config(), args, m_env); }
    QString config() const { return m_root.filePath(QStringLiteral("config")); }
    QString runtime() const { return m_root.filePath(QStringLiteral("run")); }
    // Units live under config/systemd/user, inside the config folder given to runCli rather than
    // under HOME.
    QString unit(const QString& name) const { return config() + QStringLiteral("/systemd/user/") + name; }
    // An unreadable or missing unit gives an empty string, so the contains checks on it fail
    // instead of the test stopping.
    QString read(const QString& path) const {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    // systemd-analyze's verdict on the written units: empty when it has nothing to say.
    QString verify() const {
        // Runs with the same environment the CLI got, built by cliEnvironment. A non-zero exit is
        // turned into "exit N: ..." so the EXPECT_EQ against an empty string shows why it failed.
        const CliResult analyzed =
            runProcess(QStringLiteral("systemd-analyze"),
                       {QStringLiteral("--user"), QStringLiteral("verify"), unit(QStringLiteral("scrubline-cleanup.timer")),
                        unit(QStringLiteral("scrubline-cleanup.service"))},
                       cliEnvironment(config(), m_env), {});
        return analyzed.exitCode == 0 ? (analyzed.out + analyzed.err).trimmed()
                                      : QStringLiteral("exit %1: %2").arg(analyzed.exitCode).arg(analyzed.err);
    }

    QTemporaryDir m_root;
    QProcessEnvironment m_env;
};

struct PeriodCase {
    const char* word;
};

void PrintTo(const PeriodCase& c, std::ostream* out) { *out << c.word; }

class SchedulePeriodTest : public ScheduleCommandTest, public testing::WithParamInterface<PeriodCase> {};

// Each period writes a service and a timer that systemd accepts, enables the timer without a manager
// running, says how to start it, and "off" takes everything away again.
TEST_P(SchedulePeriodTest, WritesVerifiedUnitsAndOffRemovesThem) {
    const QString word = QString::fromUtf8(GetParam().word);
    const CliResult set = cli({"schedule", word});
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    EXPECT_TRUE(set.out.contains(QStringLiteral("Cleaning on a schedule: %1").arg(word))) << set.out.toStdString();
    EXPECT_TRUE(set.out.contains(QStringLiteral("systemctl --user daemon-reload && systemctl --user enable --now "
                                                "scrubline-cleanup.timer")))
        << set.out.toStdString();

    const QString service = read(unit(QStringLiteral("scrubline-cleanup.service")));
    // Each word of ExecStart is quoted, and the program path is SCRUBLINE_CLI_PATH made absolute.
    EXPECT_TRUE(service.contains(QStringLiteral("\nExecStart=\"%1\" \"run\" \"--boot\" \"--process\" \"--yes\" "
                                                "\"--unattended\"\n")
                                     .arg(QFileInfo(QStringLiteral(SCRUBLINE_CLI_PATH)).absoluteFilePath())))
        << service.toStdString();
    // The period word goes into OnCalendar unchanged, followed by Persistent=true.
    EXPECT_TRUE(read(unit(QStringLiteral("scrubline-cleanup.timer")))
                    .contains(QStringLiteral("\nOnCalendar=%1\nPersistent=true\n").arg(word)));
    EXPECT_EQ(verify(), QString());
    // With no manager running, the timer still counts as enabled through this link.
    EXPECT_TRUE(QFileInfo(unit(QStringLiteral("timers.target.wants/scrubline-cleanup.timer"))).isSymLink());

    const CliResult status = cli({"schedule", "status"});
    EXPECT_EQ(status.exitCode, 0);
    EXPECT_TRUE(status.out.startsWith(QStringLiteral("Cleaning on a schedule: %1\n").arg(word))) << status.out.toStdString();
    // The status names the period first and then says the manager could not be reached, since the
    // bus address points nowhere.
    EXPECT_TRUE(status.out.contains(QStringLiteral("could not be reached"))) << status.out.toStdString();

    const CliResult off = cli({"schedule", "off"});
    ASSERT_EQ(off.exitCode, 0) << off.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(unit(QStringLiteral("scrubline-cleanup.service"))));
    EXPECT_FALSE(QFileInfo::exists(unit(QStringLiteral("scrubline-cleanup.timer"))));
    EXPECT_FALSE(QFileInfo(unit(QStringLiteral("timers.target.wants/scrubline-cleanup.timer"))).isSymLink());
    // After "off", status is exactly one line.
    EXPECT_EQ(cli({"schedule", "status"}).out, QStringLiteral("Cleaning on a schedule: off\n"));
}

INSTANTIATE_TEST_SUITE_P(Periods, SchedulePeriodTest,
                         testing::Values(PeriodCase{"daily"}, PeriodCase{"weekly"}, PeriodCase{"monthly"}),
                         [](const testing::TestParamInfo<PeriodCase>& info) { return std::string(info.param.word); });

TEST_F(ScheduleCommandTest, ChangingThePeriodRewritesTheTimer) {
    // Setting a period over an existing one must replace the timer's OnCalendar, not fail.
    ASSERT_EQ(cli({"schedule", "daily"}).exitCode, 0);
    ASSERT_EQ(cli({"schedule", "monthly"}).exitCode, 0);
    EXPECT_TRUE(read(unit(QStringLiteral("scrubline-cleanup.timer"))).contains(QStringLiteral("\nOnCalendar=monthly\n")));
    EXPECT_EQ(verify(), QString());
    // Off with nothing written is no error.
    ASSERT_EQ(cli({"schedule", "off"}).exitCode, 0);
    // A second "off" finds nothing to remove and must still exit with 0.
    ASSERT_EQ(cli({"schedule", "off"}).exitCode, 0);
}

TEST_F(ScheduleCommandTest, RefusesAnUnknownPeriodAndWritesNothing) {
    // No period, an unknown period and two periods are each a usage error with exit 2 and a hint.
    for (const QStringList& args : {QStringList{"schedule"}, QStringList{"schedule", "hourly"},
                                    QStringList{"schedule", "daily", "weekly"}}) {
        const CliResult run = cli(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
        EXPECT_TRUE(run.err.contains(QStringLiteral("use 'schedule daily'"))) << run.err.toStdString();
    }
    // Not even the systemd folder may be created by a refused call.
    EXPECT_FALSE(QFileInfo::exists(config() + QStringLiteral("/systemd")));
}

// A unit folder another user may write to would let them change what the timer starts.
TEST_F(ScheduleCommandTest, RefusesAUnitFolderOthersMayWrite) {
    ASSERT_TRUE(QDir().mkpath(config() + QStringLiteral("/systemd/user")));
    // Mode 0777 lets every user write to the unit folder.
    ASSERT_EQ(::chmod(QFile::encodeName(config() + QStringLiteral("/systemd/user")).constData(), 0777), 0);
    const CliResult run = cli({"schedule", "daily"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains(QStringLiteral("not a private folder"))) << run.err.toStdString();
    // The refusal comes before any unit is written.
    EXPECT_FALSE(QFileInfo::exists(unit(QStringLiteral("scrubline-cleanup.service"))));
}

}  // namespace
