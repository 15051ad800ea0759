/*
 * Runs a cleanup of C:\race, once with the Delete action and once with Recycle, while a second
 * thread keeps exchanging race/dir with a link to a victim folder, and checks after every round
 * that the victim still holds all its files. Each round puts the real folder back under the name
 * dir, refills it, starts the swapper, runs the CLI, and stops the swapper only after the run
 * returns.
 */
#include "support/cli_process.h"
#include "support/qt_printers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <atomic>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <thread>
#include <unistd.h>

namespace {

// The victim must still count exactly this many files after every round.
constexpr int kFiles = 300;
constexpr int kRounds = 20;

// A cleanup run disposes of the files of C:\race\dir while another thread keeps exchanging that folder with
// a link to a victim folder holding files of the same names. The run may find and remove fewer files than
// the folder held, but never a victim file.
class RemovalRaceTest : public testing::TestWithParam<QString> {
protected:
    void SetUp() override {
        m_env.insert(QStringLiteral("HOME"), m_home.path());
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        ASSERT_EQ(cli({"drives", "map", "C:", m_drive.path(), "fixed"}).exitCode, 0);
        ASSERT_EQ(cli({"entries", "add", "--path", "C:\\race", "--spec", "*.tmp", "--subdirs", "--action",
                       GetParam(), "--run-time", "Manual Only"})
                      .exitCode,
                  0);
        ASSERT_EQ(cli({"entries", "remove", "1", "2", "3"}).exitCode, 0);
        ASSERT_TRUE(QDir().mkpath(race("dir")));
        ASSERT_TRUE(QDir().mkpath(m_victim.path()));
        // race/link points at the victim folder, so at any instant C:\race\dir names either the
        // real folder or this link.
        ASSERT_TRUE(QFile::link(m_victim.path(), race("link")));
    }

    CliResult cli(const QStringList& args) { return runCli(m_config.path(), args, m_env); }
    QString race(const QString& name) const { return m_drive.filePath(QStringLiteral("race/") + name); }

    // The same names f0.tmp to f299.tmp in both folders mean a run that follows the link would
    // find matches for *.tmp there.
    static void fill(const QString& folder) {
        for (int i = 0; i < kFiles; ++i) {
            QFile file(folder + QStringLiteral("/f%1.tmp").arg(i));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
            file.write("x");
        }
    }

    QTemporaryDir m_config, m_drive, m_home, m_victim;
    QProcessEnvironment m_env;
};

TEST_P(RemovalRaceTest, AFolderSwappedForALinkNeverLeadsTheRunToTheVictim) {
    const QByteArray dir = QFile::encodeName(race("dir"));
    const QByteArray link = QFile::encodeName(race("link"));
    fill(m_victim.path());
    int swaps = 0;
    for (int round = 0; round < kRounds; ++round) {
        SCOPED_TRACE(round);
        // The real folder is "dir" at the start of every round.
        struct stat status;
        // lstat reads the name itself rather than its target, and an odd number of exchanges in
        // the last round leaves the link under the name dir.
        ASSERT_EQ(::lstat(dir.constData(), &status), 0);
        if (S_ISLNK(status.st_mode)) {
            // One more exchange puts the real folder back under dir before it is refilled.
            ASSERT_EQ(::renameat2(AT_FDCWD, dir.constData(), AT_FDCWD, link.constData(), RENAME_EXCHANGE), 0);
        }
        fill(race("dir"));

        std::atomic<bool> stop{false};
        std::thread swapper([&] {
            while (!stop) {
                if (::renameat2(AT_FDCWD, dir.constData(), AT_FDCWD, link.constData(), RENAME_EXCHANGE) == 0)
                    ++swaps;
            }
        });
        // The test thread waits here until the CLI exits, so the swapper races the whole run; the
        // exit code is not checked, only the victim's count.
        cli({"run", "--process", "--yes"});
        stop = true;
        swapper.join();

        EXPECT_EQ(QDir(m_victim.path()).entryList(QDir::Files).size(), kFiles) << "a victim file was removed";
    }
    // More exchanges than rounds shows the swapper really ran while the runs did.
    EXPECT_GT(swaps, kRounds);
    std::printf("%d rounds, %d folder swaps\n", kRounds, swaps);
}

INSTANTIATE_TEST_SUITE_P(Actions, RemovalRaceTest, testing::Values(QStringLiteral("Delete"), QStringLiteral("Recycle")),
                         [](const testing::TestParamInfo<QString>& info) { return info.param.toStdString(); });

}  // namespace
