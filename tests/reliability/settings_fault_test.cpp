/*
 * Adds an entry while chosen system calls fail or the process is killed, and checks after each
 * attempt that the listed entries are the old list or the new one, never a mix. SetUp stores one
 * entry, keeps the hive's bytes and listing, counts the watched calls the add makes, and records
 * the listing a clean add leaves. Every attempt then starts by writing the old hive back,
 * faultPoints picks which of the counted calls fail, and strayFiles checks that the registry
 * folder holds nothing beyond the hive and lock files.
 */
#include "common/posix/hive_file_registry.h"
#include "support/cli_process.h"
#include "support/fault_injection.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// The settings save under failing system calls and kills: after each run the stored entries are the old
// list or the new one, whole, and no temporary file of the save remains once the hive is written again.
class SettingsFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(cli({"entries", "add", "--path", "C:\\Old", "--spec", "*.old", "--action", "Delete"}).exitCode, 0);
        m_oldHive = hiveBytes();
        m_oldList = entryList();
        ASSERT_FALSE(m_oldList.isEmpty());
        // How many watched calls the change makes, and the list it leaves when nothing fails.
        m_calls = countWatchedCalls([&](const QProcessEnvironment& env) {
            restoreOldHive();
            cli(m_add, env);
        });
        // With no watched calls there would be no fault points, and both tests would pass without
        // trying anything.
        ASSERT_GT(m_calls, 0);
        restoreOldHive();
        cli(m_add);
        m_newList = entryList();
        // If the add changed nothing, the old-or-new check could not tell a lost save from a good
        // one.
        ASSERT_NE(m_newList, m_oldList);
    }

    CliResult cli(const QStringList& args, const QProcessEnvironment& env = {}) {
        return runCli(m_config.path(), args, env);
    }

    QString hivePath() const { return m_config.filePath(QStringLiteral("winreg/HKEY_CURRENT_USER.reg")); }

    QByteArray hiveBytes() const {
        QFile file(hivePath());
        // A missing hive reads as an empty array, which restoreOldHive would then write back as an
        // empty file.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    void restoreOldHive() {
        QFile file(hivePath());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        // QFile::write returns the count written, so a short write stops the test here instead of
        // leaving a cut hive behind.
        ASSERT_EQ(file.write(m_oldHive), m_oldHive.size());
    }

    QString entryList() { return cli({"entries"}).out; }

    // Files in the registry folder beyond the hive and its lock.
    QStringList strayFiles() const {
        // Hidden is included so that a dot-named temporary file left by a save is also counted.
        QStringList names = QDir(m_config.filePath(QStringLiteral("winreg"))).entryList(QDir::Files | QDir::Hidden);
        names.removeAll(QStringLiteral("HKEY_CURRENT_USER.reg"));
        names.removeAll(QStringLiteral("HKEY_CURRENT_USER.reg.lock"));
        names.removeAll(QStringLiteral("HKEY_LOCAL_MACHINE.reg"));
        names.removeAll(QStringLiteral("HKEY_LOCAL_MACHINE.reg.lock"));
        return names;
    }

    const QStringList m_add{"entries", "add", "--path", "C:\\New", "--spec", "*.new", "--action", "Recycle"};
    QTemporaryDir m_config;
    QByteArray m_oldHive;
    QString m_oldList;
    int m_calls = 0;
    QString m_newList;
};

class SettingsFaultTest : public SettingsFixture, public testing::WithParamInterface<QString> {};
class SettingsKillTest : public SettingsFixture {};

TEST_P(SettingsFaultTest, EachFailingCallLeavesTheOldOrTheNewEntriesWhole) {
    for (const int n : faultPoints(m_calls)) {
        SCOPED_TRACE(QStringLiteral("call %1 of %2 fails with %3").arg(n).arg(m_calls).arg(GetParam()).toStdString());
        restoreOldHive();
        FaultPlan plan;
        plan.failAt = n;
        plan.error = GetParam();
        const CliResult result = cli(m_add, faultEnvironment(plan));
        const QString stored = entryList();
        // A half-written list matches neither the old listing nor the new one.
        EXPECT_TRUE(stored == m_oldList || stored == m_newList) << stored.toStdString();
        // A reported success must have stored the new entry; a failure may leave either list but
        // must explain itself on standard error.
        if (result.exitCode == 0)
            EXPECT_EQ(stored, m_newList) << "success reported, but the entry was not stored";
        else
            EXPECT_FALSE(result.err.isEmpty()) << "a failure without a message";
        EXPECT_EQ(strayFiles(), QStringList()) << "a failed save left files behind";
    }
    std::printf("%zu faults injected of %d calls\n", faultPoints(m_calls).size(), m_calls);
}

TEST_F(SettingsKillTest, AKillAtEachCallLeavesTheOldOrTheNewEntriesWhole) {
    for (const int n : faultPoints(m_calls)) {
        SCOPED_TRACE(QStringLiteral("killed at call %1 of %2").arg(n).arg(m_calls).toStdString());
        restoreOldHive();
        FaultPlan plan;
        plan.failAt = n;
        plan.kill = true;
        // The result is ignored because a killed run gives no exit code or message worth checking.
        cli(m_add, faultEnvironment(plan));
        const QString stored = entryList();
        EXPECT_TRUE(stored == m_oldList || stored == m_newList) << stored.toStdString();
        // The next save clears what a killed one left.
        ASSERT_EQ(cli({"entries", "add", "--path", "C:\\Next", "--spec", "*.x", "--action", "Delete"}).exitCode, 0);
        EXPECT_EQ(strayFiles(), QStringList());
    }
    std::printf("%zu kills of %d calls\n", faultPoints(m_calls).size(), m_calls);
}

INSTANTIATE_TEST_SUITE_P(Errors, SettingsFaultTest, testing::Values(QStringLiteral("ENOSPC"), QStringLiteral("EIO"),
                                                                 QStringLiteral("EACCES")),
                         [](const testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

}  // namespace
