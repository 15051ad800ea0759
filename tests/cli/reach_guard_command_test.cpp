/*
 * Checks that the CLI refuses to add or edit an entry that would delete every matching file across
 * the whole disk or the home folder without an age condition and without the Trash, unless --force
 * is given. HOME points to a temporary folder, so the home-folder check applies to that folder. A
 * refusal exits with 1, explains itself on standard error and leaves the stored entries unchanged.
 */
#include "common/locale_info.h"
#include "common/posix/hive_file_registry.h"
#include "scrubline/model/settings_store.h"
#include "support/cli_process.h"
#include "support/qt_printers.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using scrubline::CleanupEntry;

namespace {

// C: is "/" (nothing mapped); the home folder a temporary one.
class ReachGuardCommandTest : public testing::Test {
protected:
    // Every run gets this environment, so the CLI's home folder is m_home and never the real one.
    void SetUp() override { m_env.insert(QStringLiteral("HOME"), m_home.path()); }
    CliResult cli(const QStringList& args) { return runCli(m_config.path(), args, m_env); }
    QList<CleanupEntry> storedEntries() {
        common::HiveFileRegistry registry(m_config.path());
        common::LocaleInfo locale{"MM/dd/yy", ",", "AM", "PM", "."};
        common::SystemClock clock;
        return scrubline::SettingsStore(registry, locale, clock).LoadSettings().Entries;
    }

    QTemporaryDir m_config, m_home;
    QProcessEnvironment m_env;
};

TEST_F(ReachGuardCommandTest, AddRefusesARuleThatReachesTooFarUnlessForced) {
    const QList<CleanupEntry> before = storedEntries();
    const QStringList add{"entries", "add", "--path", "C:\\", "--spec", "*.tmp", "--action", "Delete"};
    CliResult run = cli(add);
    // Exit code 1 here, not the 2 used for malformed input.
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(run.err, "scrubline-cli entries: This entry deletes every *.tmp on the whole disk at once, without the "
                       "Trash. Add --force to store it anyway.\n");
    EXPECT_EQ(storedEntries(), before);

    // The home folder in Windows form on C:; the rule is refused even without subfolders.
    run = cli(QStringList{"entries", "add", "--path", m_home.path().replace('/', '\\').prepend("C:"), "--spec", "*",
                          "--action", "Delete", "--no-subdirs"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("in your home folder")) << run.err.toStdString();

    run = cli(add + QStringList{"--force"});
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_EQ(storedEntries().size(), before.size() + 1);
    EXPECT_EQ(storedEntries().last().Action, "Delete");

    // The same rule with an age condition, or one that recycles, is stored unasked.
    EXPECT_EQ(cli({"entries", "add", "--path", "C:\\usr", "--spec", "*.tmp", "--action", "Delete", "--age",
                   ">=30 Days"})
                  .exitCode,
              0);
    EXPECT_EQ(cli({"entries", "add", "--path", "C:\\usr", "--spec", "*.tmp"}).exitCode, 0);
}

TEST_F(ReachGuardCommandTest, EditRefusesTurningAnEntryIntoOneThatReachesTooFar) {
    // Default entry 3 recycles mscreate.dir on C:\; entry 2 keeps files younger than 30 days.
    CliResult run = cli({"entries", "edit", "3", "--action", "Delete"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("deletes every mscreate.dir on the whole disk")) << run.err.toStdString();
    // value(2) is entry 3, still recycling after the refused edit.
    EXPECT_EQ(storedEntries().value(2).Action, "Recycle");
    // Allowed because entry 2 keeps its ">=30 Days" age condition.
    EXPECT_EQ(cli({"entries", "edit", "2", "--action", "Delete"}).exitCode, 0);
    EXPECT_EQ(cli({"entries", "edit", "3", "--action", "Delete", "--force"}).exitCode, 0);
    EXPECT_EQ(storedEntries().value(2).Action, "Delete");
    // An entry edited without a change is no new rule: stored entries are left as they are.
    EXPECT_EQ(cli({"entries", "edit", "3"}).exitCode, 0);
}

}  // namespace
