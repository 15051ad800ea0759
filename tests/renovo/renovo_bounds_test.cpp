// What a download may cost: an installer past its size limit is stopped (or never fetched), and a full
// disk is reported in the system's words; nothing of either is left in the cache.
#include "support/qt_printers.h"
#include "support/update_server.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <gtest/gtest.h>

namespace {

// Lists every entry, dot-files included, so an empty list means no partial or whole download was
// left in the cache.
QStringList cacheEntries(const UpdateServer& server) {
    return QDir(server.cacheFolder()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
}

struct OversizedInstaller {
    const char* name;
    const char* base;  // "" with Content-Length, "/chunked" without
};

void PrintTo(const OversizedInstaller& c, std::ostream* out) {
    *out << c.name;
}

class RenovoSizeLimitTest : public testing::TestWithParam<OversizedInstaller> {};

TEST_P(RenovoSizeLimitTest, InstallerPastTheLimitIsStopped) {
    UpdateServer server;
    ASSERT_TRUE(server.nginx().running()) << server.nginx().errors().toStdString();
    server.nginx().put("/renovo/scrubline.nfo", "311");
    // 64 MiB of holes: as endless as the limit of 100,000 bytes needs.
    server.nginx().put("/renovo/scrublineu.exe", "");
    // QFile::resize extends the empty file to 64 MiB of zero bytes, far past the 100,000-byte
    // limit.
    ASSERT_TRUE(QFile::resize(server.nginx().rootPath("/renovo/scrublineu.exe"), qint64(64) << 20));
    server.nginx().put("/renovo/scrublineu.exe.sig", server.sign("x"));
    // The chunked base serves the same file without a Content-Length, so the reply's size is known
    // only by reading it.
    server.configure({{"Server", server.nginx().baseUrl() + GetParam().base}, {"Installer Size Limit", "100000"}});

    const RenovoRun run = server.run({"--check", "Scrubline", "3.1"});

    EXPECT_EQ(run.exitCode, 1);
    EXPECT_TRUE(run.err.contains("/renovo/scrublineu.exe: the reply is larger than the limit of 100000 bytes"))
        << run.err.toStdString();
    ASSERT_FALSE(run.lines.isEmpty());
    EXPECT_EQ(run.lines.last(), "Can not find version data!  Try again later.");
    EXPECT_EQ(cacheEntries(server), QStringList());
}

INSTANTIATE_TEST_SUITE_P(Replies, RenovoSizeLimitTest,
                         testing::Values(OversizedInstaller{"ContentLengthPastTheLimit", ""},
                                         OversizedInstaller{"EndlessChunkedBody", "/chunked"}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RenovoFullDisk, IsReportedInTheSystemsWords) {
    UpdateServer server;
    ASSERT_TRUE(server.nginx().running());
    const QString cache = server.home() + "/cache";
    ASSERT_TRUE(QDir().mkpath(cache));
    // Mounting a 64 KiB tmpfs needs privilege; where mount fails, the test is skipped instead of
    // failing.
    if (QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k,mode=0700", "tmpfs", cache}) != 0)
        GTEST_SKIP() << "a small file system cannot be mounted here";
    // A unique_ptr with a custom deleter acts as a scope guard: it unmounts on every exit, ASSERT
    // failures included, and never frees the string it points at.
    const std::unique_ptr<const QString, void (*)(const QString*)> unmount(
        &cache, [](const QString* folder) { QProcess::execute("umount", {*folder}); });
    server.nginx().put("/renovo/scrubline.nfo", "311");
    // A 1 MiB installer cannot fit into 64 KiB, so writing it runs out of space.
    server.publishInstaller("/renovo/scrublineu.exe", QByteArray(1 << 20, 'i'));
    server.configure();

    const RenovoRun run = server.run({"--check", "Scrubline", "3.1"});

    EXPECT_EQ(run.exitCode, 1);
    // This is the text strerror gives for ENOSPC.
    EXPECT_TRUE(run.err.contains("No space left on device")) << run.err.toStdString();
    EXPECT_FALSE(run.lines.contains("&Install"));
    EXPECT_EQ(cacheEntries(server), QStringList());
}

}  // namespace
