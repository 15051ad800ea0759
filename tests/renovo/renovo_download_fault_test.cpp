// The download under failing system calls and kills: the cache holds the older setup.exe or the new one
// whole and verified, never a part of one, and the check reports every failure it does not recover from.
#include "support/fault_injection.h"
#include "support/qt_printers.h"
#include "support/update_server.h"

#include <QDir>
#include <QFile>
#include <cstdio>
#include <gtest/gtest.h>

namespace {

// The calls that write: opening files is left out, since curl and the resolver open many that do not matter.
const QString kWriteCalls = QStringLiteral("write,pwrite,writev,fwrite,fflush,fclose,fsync,fdatasync,rename,"
                                           "renameat,renameat2,unlink,unlinkat,mkdir,mkdirat,ftruncate,linkat,"
                                           "fopen,open,openat");

QByteArray newInstaller() { return QByteArray(50000, 'n'); }

class DownloadFixture : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_server.nginx().running()) << m_server.nginx().errors().toStdString();
        m_server.nginx().put("/renovo/scrubline.nfo", "311");
        m_server.publishInstaller("/renovo/scrublineu.exe", newInstaller());
        m_server.configure();
    }

    void putOldSetup() {
        QDir(m_server.cacheFolder()).removeRecursively();
        QDir().mkpath(m_server.cacheFolder());
        QFile old(setupPath());
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("old");
    }

    QString setupPath() const { return m_server.cacheFolder() + "/setup.exe"; }

    QByteArray setupBytes() const {
        QFile file(setupPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(missing)");
    }

    // The watched calls of one fault-free check over an older setup.exe; it ends with the new installer.
    int callsOfOneCheck() {
        return countWatchedCalls(
            [&](const QProcessEnvironment& env) {
                putOldSetup();
                m_server.run({"--check", "Scrubline", "3.1"}, env);
            },
            kWriteCalls);
    }

    // A check over an older setup.exe with the Nth watched call failing or killing, as plan says.
    RenovoRun checkUnder(FaultPlan plan, int failAt) {
        putOldSetup();
        plan.failAt = failAt;
        plan.functions = kWriteCalls;
        return m_server.run({"--check", "Scrubline", "3.1"}, faultEnvironment(plan));
    }

    QStringList otherFiles() const {
        QStringList names = QDir(m_server.cacheFolder()).entryList(QDir::Files | QDir::Hidden);
        names.removeAll("setup.exe");
        return names;
    }

    UpdateServer m_server;
};

class RenovoDownloadFaultTest : public DownloadFixture, public testing::WithParamInterface<QString> {};
class RenovoDownloadKillTest : public DownloadFixture {};

TEST_P(RenovoDownloadFaultTest, EachFailingCallKeepsTheOldInstallerOrGivesTheNewOneWhole) {
    const int calls = callsOfOneCheck();
    ASSERT_GT(calls, 0);
    ASSERT_EQ(setupBytes(), newInstaller());
    int failures = 0;
    for (const int n : faultPoints(calls)) {
        SCOPED_TRACE(QStringLiteral("call %1 of %2 fails with %3").arg(n).arg(calls).arg(GetParam()).toStdString());
        const RenovoRun run = checkUnder({.error = GetParam()}, n);
        const QByteArray setup = setupBytes();
        EXPECT_TRUE(setup == "old" || setup == newInstaller()) << setup.left(40).toStdString();
        if (run.exitCode == 0) {
            EXPECT_EQ(setup, newInstaller()) << "ready reported without the installer";
        } else {
            ++failures;
            // A failure is told, not left looking like a download still under way.
            const QString last = run.lines.value(run.lines.size() - 1);
            EXPECT_FALSE(last == "Downloading updates..." || last.endsWith(" retrieved")) << last.toStdString();
        }
        // The published signature is sound: a failing disk must not be blamed on it.
        EXPECT_FALSE(run.err.contains("does not verify") || run.err.contains("SHA-512 differs")) << run.err.toStdString();
        EXPECT_EQ(otherFiles(), QStringList()) << "a failed download left files behind";
    }
    std::printf("%zu injected faults of %d calls, %d reported as failures\n", faultPoints(calls).size(), calls, failures);
}

TEST_F(RenovoDownloadKillTest, AKillAtEachCallNeverLeavesAPartialInstallerAsSetup) {
    const int calls = callsOfOneCheck();
    ASSERT_GT(calls, 0);
    for (const int n : faultPoints(calls)) {
        SCOPED_TRACE(QStringLiteral("killed at call %1 of %2").arg(n).arg(calls).toStdString());
        checkUnder({.kill = true}, n);
        const QByteArray setup = setupBytes();
        EXPECT_TRUE(setup == "old" || setup == newInstaller()) << setup.left(40).toStdString();
        // The next check starts clean and ends with the verified installer.
        const RenovoRun again = m_server.run({"--check", "Scrubline", "3.1"});
        EXPECT_EQ(again.exitCode, 0) << again.err.toStdString();
        EXPECT_EQ(setupBytes(), newInstaller());
    }
    std::printf("%zu kills of %d calls\n", faultPoints(calls).size(), calls);
}

// Where the cache's file system makes no unnamed files, the download goes to a hidden file of its own in the
// cache folder: a complete one becomes setup.exe, a failed one is removed.
class RenovoNoUnnamedFileTest : public DownloadFixture, public testing::WithParamInterface<QString> {};

TEST_P(RenovoNoUnnamedFileTest, DownloadsIntoAHiddenFileAndLeavesNoneBehind) {
    auto check = [&](FaultPlan plan) {
        putOldSetup();
        plan.unnamedFileError = GetParam();
        return m_server.run({"--check", "Scrubline", "3.1"}, faultEnvironment(plan));
    };
    const RenovoRun done = check({});
    EXPECT_EQ(done.exitCode, 0) << done.err.toStdString();
    EXPECT_TRUE(done.lines.contains("Download complete.")) << done.lines.join('\n').toStdString();
    EXPECT_EQ(setupBytes(), newInstaller());
    EXPECT_EQ(otherFiles(), QStringList());

    // The first write of the download fails: the partial file goes.
    const RenovoRun failed = check({.failAt = 1, .functions = QStringLiteral("write")});
    EXPECT_NE(failed.exitCode, 0);
    EXPECT_EQ(setupBytes(), "old");
    EXPECT_EQ(otherFiles(), QStringList());

    // A signed statement of other bytes: nothing of the download stays.
    m_server.nginx().put("/renovo/scrublineu.exe.sig", m_server.sign("another installer"));
    const RenovoRun refused = check({});
    EXPECT_TRUE(refused.err.contains("its SHA-512 differs")) << refused.err.toStdString();
    EXPECT_EQ(setupBytes(), "old");
    EXPECT_EQ(otherFiles(), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Errors, RenovoNoUnnamedFileTest,
                         testing::Values(QStringLiteral("EOPNOTSUPP"), QStringLiteral("EISDIR"), QStringLiteral("EINVAL")),
                         [](const testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

INSTANTIATE_TEST_SUITE_P(Errors, RenovoDownloadFaultTest,
                         testing::Values(QStringLiteral("ENOSPC"), QStringLiteral("EIO"), QStringLiteral("EACCES")),
                         [](const testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

}  // namespace
