// The cache folder when another user can write its parent (XDG_CACHE_HOME kept across su): a folder,
// link or program planted there is refused or never reached, and nothing is changed that we did not make.
#include "support/qt_printers.h"
#include "support/update_server.h"

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QThread>
#include <gtest/gtest.h>

#include <memory>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs a shell command as nobody.
bool asNobody(const QString& command) {
    return QProcess::execute("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "sh", "-c", command}) == 0;
}

mode_t modeOf(const QString& path) {
    struct stat status {};
    return ::lstat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 07777 : 0;
}

// An installer that leaves a mark when it runs.
QByteArray markingInstaller(const QString& mark) {
    return "#!/bin/sh\necho ran > '" + mark.toUtf8() + "'\n";
}

class CacheFolderFixture : public testing::Test {
protected:
    void SetUp() override {
        if (::geteuid() != 0)
            GTEST_SKIP() << "acting as another user needs root";
        ASSERT_TRUE(m_server.nginx().running()) << m_server.nginx().errors().toStdString();
        // The test's home is open to nobody, its cache folder writable by everyone.
        ASSERT_EQ(::chmod(QFile::encodeName(m_server.home()).constData(), 0755), 0);
        ASSERT_TRUE(QDir().mkpath(cache()));
        ASSERT_EQ(::chmod(QFile::encodeName(cache()).constData(), 0777), 0);
        ASSERT_TRUE(QDir().mkpath(marks()));
        ASSERT_EQ(::chmod(QFile::encodeName(marks()).constData(), 0777), 0);
        m_server.nginx().put("/renovo/scrubline.nfo", "311");
        m_server.publishInstaller("/renovo/scrublineu.exe", markingInstaller(marks() + "/verified"));
        m_server.configure();
    }

    QString cache() const { return m_server.home() + "/cache"; }
    QString marks() const { return m_server.home() + "/marks"; }

    UpdateServer m_server;
};

struct HostileFolder {
    const char* name;
    const char* prepare;  // run as nobody in the cache folder's parent
    bool ownFolderWritableByAll;
    const char* examined;  // the folder whose mode and content must stay as they were
    const char* cacheHome = "";  // XDG_CACHE_HOME under the cache folder's parent, when not that parent
};

void PrintTo(const HostileFolder& c, std::ostream* out) {
    *out << c.name;
}

class RenovoCacheFolderTest : public CacheFolderFixture, public testing::WithParamInterface<HostileFolder> {};

TEST_P(RenovoCacheFolderTest, IsRefusedAndLeftAsItWas) {
    const HostileFolder& c = GetParam();
    if (*c.prepare) {
        ASSERT_TRUE(asNobody(QStringLiteral("cd '%1' && %2").arg(cache(), QString::fromLatin1(c.prepare))));
    }
    if (c.ownFolderWritableByAll) {
        ASSERT_TRUE(QDir().mkpath(cache() + "/renovo"));
        ASSERT_EQ(::chmod(QFile::encodeName(cache() + "/renovo").constData(), 0777), 0);
    }
    const QString examined = cache() + "/" + c.examined;
    const mode_t before = modeOf(examined);
    ASSERT_NE(before, 0u);

    QProcessEnvironment env;
    if (*c.cacheHome)
        env.insert("XDG_CACHE_HOME", cache() + "/" + c.cacheHome);
    const RenovoRun run = m_server.run({"--check", "--install", "Scrubline", "3.1"}, env);

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("refusing the cache folder")) << run.err.toStdString();
    ASSERT_FALSE(run.lines.isEmpty());
    EXPECT_EQ(run.lines.last(), "Cache folder unsafe!  Nothing downloaded.");
    EXPECT_EQ(modeOf(examined), before) << "the mode of a folder we did not make was changed";
    EXPECT_EQ(QDir(examined).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
    EXPECT_FALSE(m_server.nginx().requests().contains("/renovo/scrublineu.exe"));
    QThread::msleep(200);
    EXPECT_FALSE(QFile::exists(marks() + "/verified"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RenovoCacheFolderTest,
    testing::Values(HostileFolder{"AnotherUsersFolder", "mkdir -m 0777 renovo", false, "renovo"},
                    HostileFolder{"AnotherUsersPrivateFolder", "mkdir -m 0700 renovo", false, "renovo"},
                    HostileFolder{"LinkToAnotherUsersFolder", "mkdir -m 0755 theirs && ln -s theirs renovo", false,
                                  "theirs"},
                    HostileFolder{"LinkAboveTheCacheFolder", "mkdir -m 0755 theirs && ln -s theirs home", false,
                                  "theirs", "home"},
                    HostileFolder{"OwnFolderWritableByAll", "", true, "renovo"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(CacheFolderFixture, LinkToOwnFolderIsRefused) {
    const QString mine = m_server.home() + "/mine";
    ASSERT_TRUE(QDir().mkpath(mine));
    ASSERT_TRUE(asNobody(QStringLiteral("ln -s '%1' '%2/renovo'").arg(mine, cache())));

    const RenovoRun run = m_server.run({"--check", "Scrubline", "3.1"});

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("refusing the cache folder")) << run.err.toStdString();
    EXPECT_EQ(QDir(mine).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), QStringList());
}

// Another user swaps in a program of their own as fast as they can while renovo --check --install runs
// as root: only the verified installer may ever run.
TEST_F(CacheFolderFixture, PlantedInstallerNeverRuns) {
    const QString planted = m_server.home() + "/planted.sh";
    QFile program(planted);
    ASSERT_TRUE(program.open(QIODevice::WriteOnly));
    program.write(markingInstaller(marks() + "/planted"));
    program.close();
    ASSERT_EQ(::chmod(QFile::encodeName(planted).constData(), 0755), 0);

    QProcess planter;
    // Stops the planter however the test ends.
    const std::unique_ptr<QProcess, void (*)(QProcess*)> stop(&planter, [](QProcess* process) {
        process->kill();
        process->waitForFinished(5000);
    });
    planter.start("setpriv", {"--reuid=nobody", "--regid=nogroup", "--clear-groups", INSTALLER_PLANTER_PATH, cache(),
                              planted});
    ASSERT_TRUE(planter.waitForReadyRead(10000)) << planter.readAllStandardError().toStdString();

    for (int round = 0; round < 10; ++round) {
        SCOPED_TRACE(round);
        const RenovoRun run = m_server.run({"--check", "--install", "Scrubline", "3.1"});
        if (run.exitCode == 0) {
            QElapsedTimer clock;
            clock.start();
            while (!QFile::exists(marks() + "/verified") && clock.elapsed() < 10000)
                QThread::msleep(20);
            EXPECT_TRUE(QFile::exists(marks() + "/verified")) << "ready, yet the verified installer did not run";
        } else {
            EXPECT_TRUE(run.err.contains("refusing the cache folder")) << run.err.toStdString();
        }
        QThread::msleep(200);
        ASSERT_FALSE(QFile::exists(marks() + "/planted")) << "the planted program ran";
        QFile::remove(marks() + "/verified");
    }
}

}  // namespace
