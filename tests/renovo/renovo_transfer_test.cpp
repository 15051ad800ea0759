// The check in this process: stalled and slow servers with a shortened limit, while the event loop runs on.
#include "support/loopback_servers.h"

#include "common/posix/hive_file_registry.h"
#include "renovo/curl_http_client.h"
#include "renovo/installer_store.h"
#include "renovo/update_check.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>

using namespace renovo;

namespace {

// One parameter case. The name is the test's name and its printed value, and base chooses between
// a path on nginx and the stalled server.
struct SlowServer {
    const char* name;
    const char* base;  // before the server paths on nginx; empty for a server that never replies
};

// gtest prints the parameter with this in failure messages, so only the case's name is shown.
void PrintTo(const SlowServer& c, std::ostream* out) {
    *out << c.name;
}

class RenovoTransferTest : public testing::TestWithParam<SlowServer> {};

TEST_P(RenovoTransferTest, VersionCheckEndsWithinItsBoundsWhileEventsFlow) {
    int argc = 1;
    char name[] = "renovo_tests";
    char* argv[] = {name, nullptr};
    // Each test makes its own application, so the timers, signals and processEvents calls below
    // have an event loop to run in.
    QCoreApplication app(argc, argv);
    StalledServer stalled;
    ASSERT_NE(stalled.port(), 0);
    NginxServer nginx;
    ASSERT_TRUE(nginx.running());
    // A version file that is one number among blanks, 1,000,000 bytes in all: fetched whole, it would be readable.
    nginx.put(QStringLiteral("/renovo/scrubline.nfo"), QByteArray(999997, ' ') + "310");
    QTemporaryDir folder;
    common::HiveFileRegistry registry(folder.path());
    // The client gets a 1000 ms limit. Each slow server must therefore be cut off long before the
    // 10-second bound the test checks.
    CurlHttpClient http(std::chrono::milliseconds(1000));
    InstallerStore store(folder.path() + QStringLiteral("/cache"));
    UpdaterSettings settings;
    // An empty base, whose first character is the terminator, points the check at the stalled
    // server's port. "/drip" gives nginx.baseUrl() followed by "/drip".
    settings.server = *GetParam().base ? nginx.baseUrl() + QString::fromLatin1(GetParam().base)
                                       : QStringLiteral("http://127.0.0.1:%1").arg(stalled.port());
    UpdateCheck check({http, store, registry},
                      Invocation::fromArguments({QStringLiteral("Scrubline"), QStringLiteral("3.1")}), settings);
    std::optional<CheckOutcome> outcome;
    // The loop below ends as soon as this slot stores the outcome.
    QObject::connect(&check, &UpdateCheck::finished, [&](CheckOutcome result) { outcome = result; });
    int ticks = 0;
    // At a 50 ms interval, the ten ticks required later need about half a second of events handled
    // while the check runs.
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);

    QElapsedTimer clock;
    clock.start();
    check.check(false, QString(), QString());
    // The loop hands events out in slices of at most 20 ms, with short sleeps between them. The
    // 30-second cap turns a hung transfer into a failed assertion instead of a stuck suite.
    while (!outcome && clock.elapsed() < 30000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }

    ASSERT_TRUE(outcome.has_value()) << "the transfer was still running after 30 seconds";
    EXPECT_EQ(*outcome, CheckOutcome::Failed);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_GE(ticks, 10) << "the event loop stood still during the transfer";
    // Every server case, including the one that never replies, is expected to show the connected
    // row first and then the version-data error.
    EXPECT_EQ(check.display().rows[0], QStringLiteral("Connected."));
    EXPECT_EQ(check.display().rows[1], QStringLiteral("Can not find version data!  Try again later."));
}

INSTANTIATE_TEST_SUITE_P(Servers, RenovoTransferTest,
                         testing::Values(SlowServer{"NeverReplies", ""}, SlowServer{"Drips200BytesASecond", "/drip"},
                                         SlowServer{"SteadyButEndless", "/slow"}),
                         [](const auto& info) { return std::string(info.param.name); });

// A body sink that holds the transfer's thread inside its first block until released.
class HeldSink final : public BodySink {
public:
    // On its first call this blocks the transfer's thread. It marks itself entered, wakes
    // waitUntilEntered, then waits until release sets the flag, and after that it accepts the
    // block.
    bool receive(const char*, qint64, QString&) override {
        std::unique_lock lock(m_mutex);
        m_entered = true;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_released; });
        return true;
    }
    // Gives up after 30 seconds and returns false, so the assertion fails instead of the test
    // hanging when no block ever arrives.
    bool waitUntilEntered() {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, std::chrono::seconds(30), [this] { return m_entered; });
    }
    void release() {
        const std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_entered = false;
    bool m_released = false;
};

// Cancel closes the window at once: aborting never waits for the transfer's thread, however it is held up.
TEST(RenovoTransfer, AbortReturnsWhileTheTransferIsHeld) {
    int argc = 1;
    char name[] = "renovo_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    NginxServer nginx;
    ASSERT_TRUE(nginx.running());
    nginx.put(QStringLiteral("/renovo/scrublineu.exe"), QByteArray(1 << 20, 'i'));
    // The test keeps its own reference, so it can still release the sink after the client's scope
    // below has ended.
    auto sink = std::make_shared<HeldSink>();
    bool reported = false;
    {
        CurlHttpClient http;
        QObject::connect(&http, &HttpClient::succeeded, [&] { reported = true; });
        QObject::connect(&http, &HttpClient::failed, [&] { reported = true; });
        http.get(nginx.baseUrl() + QStringLiteral("/renovo/scrublineu.exe"), sink);
        ASSERT_TRUE(sink->waitUntilEntered());

        // Abort is called while the transfer's thread is blocked in receive. The test requires it
        // to return, with busy() false afterwards.
        http.abort();

        EXPECT_FALSE(http.busy());
    }
    // Only now is the thread let go. processEvents then delivers anything it queued, and neither
    // signal may have fired.
    sink->release();
    QCoreApplication::processEvents();
    EXPECT_FALSE(reported) << "an aborted transfer reported";
}

}  // namespace
