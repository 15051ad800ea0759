// The check in this process: a stalled server with a shortened limit, while the event loop runs on.
#include "support/loopback_servers.h"

#include "common/posix/hive_registry.h"
#include "renovo/curl_http_client.h"
#include "renovo/installer_store.h"
#include "renovo/update_check.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <optional>

using namespace renovo;

namespace {

TEST(RenovoTransfer, StalledReplyEndsWithinTheLimitWhileEventsFlow) {
    int argc = 1;
    char name[] = "renovo_tests";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    StalledServer stalled;
    ASSERT_NE(stalled.port(), 0);
    QTemporaryDir folder;
    common::HiveRegistry registry(folder.path());
    CurlHttpClient http(std::chrono::milliseconds(1000));
    InstallerStore store(folder.path() + QStringLiteral("/cache"));
    UpdaterSettings settings;
    settings.server = QStringLiteral("http://127.0.0.1:%1").arg(stalled.port());
    UpdateCheck check({http, store, registry},
                      Invocation::fromArguments({QStringLiteral("Scrubline"), QStringLiteral("3.1")}), settings);
    std::optional<CheckOutcome> outcome;
    QObject::connect(&check, &UpdateCheck::finished, [&](CheckOutcome result) { outcome = result; });
    int ticks = 0;
    QTimer ticker;
    QObject::connect(&ticker, &QTimer::timeout, [&] { ++ticks; });
    ticker.start(50);

    QElapsedTimer clock;
    clock.start();
    check.check(false, QString(), QString());
    while (!outcome && clock.elapsed() < 20000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }

    ASSERT_TRUE(outcome.has_value());
    EXPECT_EQ(*outcome, CheckOutcome::Failed);
    EXPECT_LT(clock.elapsed(), 10000);
    EXPECT_GE(ticks, 10) << "the event loop stood still during the transfer";
    EXPECT_EQ(check.display().rows[0], QStringLiteral("Connected."));
    EXPECT_EQ(check.display().rows[1], QStringLiteral("Can not find version data!  Try again later."));
}

}  // namespace
