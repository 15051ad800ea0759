// Runs on a private session bus (dbus-run-session), where the test itself is the notification server.
#include "common/dbus/dbus_desktop_notifier.h"
#include "common/posix/hive_file_registry.h"
#include "scrubline/model/settings_store.h"
#include "support/cli_process.h"
#include "support/qt_printers.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QFile>
#include <QMutex>
#include <QSemaphore>
#include <QTemporaryDir>
#include <QThread>
#include <QVariantMap>
#include <gtest/gtest.h>

namespace {

// The well-known bus name and object path of the notification service; the server thread claims
// both, so a call to them reaches this test.
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");

// Only these four of Notify's arguments are kept; the id to replace, actions, hints and timeout
// are dropped, as no test checks them.
struct Received {
    QString appName;
    QString icon;
    QString summary;
    QString body;
};

// What a notification server records; shared between its thread and the test.
struct Inbox {
    QMutex mutex;
    QList<Received> received;
    QStringList capabilities;

    // Copies the list under the lock, because the server thread may append while the test reads.
    // It does not clear the list, so a second call, as in the markup test, gives the same entries.
    QList<Received> taken() {
        QMutexLocker lock(&mutex);
        return received;
    }
};

// The server's side of org.freedesktop.Notifications, as a desktop offers it.
class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    explicit NotificationServer(Inbox& inbox) : m_inbox(inbox) {}

public Q_SLOTS:
    QStringList GetCapabilities() {
        QMutexLocker lock(&m_inbox.mutex);
        return m_inbox.capabilities;
    }
    // Returns the list's size after appending, so ids start at 1: the first notification gets 1,
    // the second 2.
    uint Notify(const QString& appName, uint, const QString& icon, const QString& summary, const QString& body,
                const QStringList&, const QVariantMap&, int) {
        QMutexLocker lock(&m_inbox.mutex);
        m_inbox.received.append({appName, icon, summary, body});
        return uint(m_inbox.received.size());
    }
    void CloseNotification(uint) {}
    // QtDBus sends the non-const reference parameters back as output arguments, so the reply
    // carries four strings: the name, then vendor, version and spec version.
    QString GetServerInformation(QString& vendor, QString& version, QString& specVersion) {
        vendor = QStringLiteral("test");
        version = QStringLiteral("1");
        specVersion = QStringLiteral("1.2");
        return QStringLiteral("test server");
    }

private:
    Inbox& m_inbox;
};

// The server on a bus connection and thread of its own, so that it answers while the test waits on a call
// or on a child program.
class ServerThread final : public QThread {
public:
    explicit ServerThread(Inbox& inbox) : m_inbox(inbox) {}

    // Blocks until run has tried to register, then returns the result. If registration failed, run
    // has already returned, so nothing answers on the bus.
    bool startServing() {
        start();
        m_ready.acquire();
        return m_registered;
    }
    // quit ends the event loop entered by exec, and wait joins the thread before the Inbox it
    // points to can go away.
    void stopServing() {
        quit();
        wait();
    }

protected:
    // The server object and its connection are made inside this thread, so incoming calls are
    // handled by this thread's event loop while the main thread waits. The inner block ends the
    // server and the local bus handle before the named connection is dropped.
    void run() override {
        {
            NotificationServer server(m_inbox);
            // A named connection of its own, separate from the main thread's session connection,
            // so the notifier's call travels over the bus rather than staying in one connection.
            QDBusConnection bus = QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("server"));
            // The && chain stops at the first step that fails, so a name already taken leaves the
            // object unregistered and m_registered false.
            m_registered = bus.isConnected() && bus.registerService(kService) &&
                           bus.registerObject(kPath, &server, QDBusConnection::ExportAllSlots);
            // Released on success and on failure alike, so startServing never waits forever.
            m_ready.release();
            if (m_registered)
                exec();
            bus.unregisterObject(kPath);
            bus.unregisterService(kService);
        }
        QDBusConnection::disconnectFromBus(QStringLiteral("server"));
    }

private:
    Inbox& m_inbox;
    QSemaphore m_ready;
    // Written before the semaphore is released and read only after it is acquired, so the main
    // thread sees the value run set.
    bool m_registered = false;
};

class DesktopNotifierTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(QDBusConnection::sessionBus().isConnected()) << "run under dbus-run-session"; }
    // Tests that never call serve leave the thread unstarted, so it is stopped only if running.
    void TearDown() override {
        if (m_server.isRunning())
            m_server.stopServing();
    }
    // The capabilities are set before the thread starts, so no lock is needed yet.
    void serve(const QStringList& capabilities) {
        m_inbox.capabilities = capabilities;
        ASSERT_TRUE(m_server.startServing());
    }

    Inbox m_inbox;
    // Declared after m_inbox so the Inbox it refers to is built first and destroyed last.
    ServerThread m_server{m_inbox};
};

// The server lists only "body", so "<" and "&" in the text must arrive unchanged.
TEST_F(DesktopNotifierTest, DeliversTheTextAsItIsToAServerWithoutMarkup) {
    serve({QStringLiteral("body")});
    common::DBusDesktopNotifier notifier(QStringLiteral("Scrubline"), QStringLiteral("scrubline"));
    EXPECT_TRUE(notifier.notify({QStringLiteral("Scrubline freed 1.2 GB: 340 files deleted"),
                                 QStringLiteral("Some files were left out; see /a<b>&c/last-run.log")}));
    const QList<Received> received = m_inbox.taken();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].appName, "Scrubline");
    EXPECT_EQ(received[0].icon, "scrubline");
    EXPECT_EQ(received[0].summary, "Scrubline freed 1.2 GB: 340 files deleted");
    EXPECT_EQ(received[0].body, "Some files were left out; see /a<b>&c/last-run.log");
}

// A server that reads markup in the body would take a path's "<" or "&" for markup.
TEST_F(DesktopNotifierTest, EscapesTheBodyForAServerThatReadsMarkup) {
    // With "body-markup" listed, "/a<b>&c" becomes "/a&lt;b&gt;&amp;c".
    serve({QStringLiteral("body"), QStringLiteral("body-markup")});
    common::DBusDesktopNotifier notifier(QStringLiteral("Scrubline"), QStringLiteral("scrubline"));
    EXPECT_TRUE(notifier.notify({QStringLiteral("S"), QStringLiteral("see /a<b>&c")}));
    ASSERT_EQ(m_inbox.taken().size(), 1);
    EXPECT_EQ(m_inbox.taken()[0].body, "see /a&lt;b&gt;&amp;c");
}

// The first notifier has a connected session bus, but nobody owns the service because serve was
// never called. The second gets a connection to a socket that does not exist, which is not
// connected. Both notify calls return false.
TEST_F(DesktopNotifierTest, WithoutAServerOrABusNothingIsShown) {
    common::DBusDesktopNotifier onBus(QStringLiteral("Scrubline"), QStringLiteral("scrubline"));
    EXPECT_FALSE(onBus.notify({QStringLiteral("S"), QString()}));
    const QDBusConnection none =
        QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/bus"), QStringLiteral("none"));
    common::DBusDesktopNotifier noBus(QStringLiteral("Scrubline"), QStringLiteral("scrubline"), none);
    EXPECT_FALSE(noBus.notify({QStringLiteral("S"), QString()}));
}

// The scheduled run: scrubline-cli run --boot --process --yes --unattended, with C: on a temporary folder.
class UnattendedRunTest : public DesktopNotifierTest {
protected:
    // HOME and the XDG folders point into m_home, so the child writes its log under
    // state/scrubline and nothing in the real home is touched.
    void SetUp() override {
        DesktopNotifierTest::SetUp();
        m_env.insert(QStringLiteral("HOME"), m_home.path());
        m_env.insert(QStringLiteral("XDG_DATA_HOME"), m_home.filePath(QStringLiteral("data")));
        m_env.insert(QStringLiteral("XDG_STATE_HOME"), m_home.filePath(QStringLiteral("state")));
        ASSERT_EQ(cli({"drives", "map", "C:", m_drive.path(), "fixed"}).exitCode, 0);
        ASSERT_EQ(cli({"entries", "add", "--path", "C:\\Temp", "--spec", "*.tmp", "--action", "Delete",
                       "--run-time", "Bootup Only"})
                      .exitCode,
                  0);
        ASSERT_EQ(cli({"entries", "remove", "1", "2", "3"}).exitCode, 0);
        // The Temp folder is made only after the entries are set up; the files are written into it
        // later by each test.
        QDir(m_drive.path()).mkpath(QStringLiteral("Temp"));
    }

    CliResult cli(const QStringList& args) { return runCli(m_config.path(), args, m_env); }
    CliResult unattendedRun() { return cli({"run", "--boot", "--process", "--yes", "--unattended"}); }
    void write(const QString& name, qsizetype bytes) {
        QFile file(m_drive.filePath(QStringLiteral("Temp/") + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(QByteArray(bytes, 'x'));
    }
    // A missing log gives an empty string, so the startsWith and contains checks fail and print
    // nothing.
    QString log() const {
        QFile file(m_home.filePath(QStringLiteral("state/scrubline/last-run.log")));
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    // Reads the Stats counters from the registry hive files kept in m_config, the same files the
    // child program wrote through cli.
    std::optional<QString> storedCounter(const QString& name) {
        common::HiveFileRegistry registry(m_config.path());
        return registry.open(common::RegistryRoot::CurrentUser)
            ->readText(scrubline::SettingsStore::programKey() + QStringLiteral("\\Stats"), name);
    }

    QTemporaryDir m_config, m_drive, m_home;
    QProcessEnvironment m_env;
};

// 1500 + 700 = 2200 bytes, shown as "2.2 kB" (2200 / 1000) in the summary and stored as "2200".
// When nothing was left out, the body is empty.
TEST_F(UnattendedRunTest, TellsTheDesktopWhatWasFreedWritesTheLogAndCounts) {
    serve({QStringLiteral("body")});
    write(QStringLiteral("a.tmp"), 1500);
    write(QStringLiteral("b.tmp"), 700);
    const CliResult run = unattendedRun();
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_FALSE(QFile::exists(m_drive.filePath(QStringLiteral("Temp/a.tmp"))));
    const QList<Received> received = m_inbox.taken();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].summary, "Scrubline freed 2.2 kB: 2 files deleted");
    EXPECT_EQ(received[0].body, "");
    EXPECT_TRUE(log().startsWith(QStringLiteral("Scrubline, unattended run of "))) << log().toStdString();
    EXPECT_TRUE(log().contains(QStringLiteral("Nothing was left out."))) << log().toStdString();
    EXPECT_EQ(storedCounter(QStringLiteral("DeletedCount")), "2");
    EXPECT_EQ(storedCounter(QStringLiteral("DeletedSize")), "2200");
}

// One 10-byte file is deleted, so the summary uses the singular "file". The body gives the log's
// full path in m_home.
TEST_F(UnattendedRunTest, PointsToTheLogWhenSomethingWasLeftOut) {
    serve({QStringLiteral("body")});
    write(QStringLiteral("a.tmp"), 10);
    // A name with no Windows form is left out with a reason.
    write(QStringLiteral("back\\slash.tmp"), 10);
    const CliResult run = unattendedRun();
    ASSERT_EQ(run.exitCode, 0) << run.err.toStdString();
    const QList<Received> received = m_inbox.taken();
    ASSERT_EQ(received.size(), 1);
    EXPECT_EQ(received[0].summary, "Scrubline freed 10 bytes: 1 file deleted");
    EXPECT_EQ(received[0].body, QStringLiteral("Some files were left out; see %1")
                                    .arg(m_home.filePath(QStringLiteral("state/scrubline/last-run.log"))));
    EXPECT_TRUE(log().contains(QStringLiteral("slash.tmp"))) << log().toStdString();
}

// Each case sets exactly one of these to the quiet value, and the other two as in a run that would
// notify.
struct QuietCase {
    const char* name;
    bool fileToFind;
    bool notifyOn;
    bool server;
};

class QuietRunTest : public UnattendedRunTest, public testing::WithParamInterface<QuietCase> {};

// Nothing found, the option off, or no server (a bare timer): no notification, and the run ends as
// without one, its files disposed of and its log written.
TEST_P(QuietRunTest, ShowsNothingAndEndsAsUsual) {
    // In no_server, serve is not called, so the service has no owner. The file is still deleted
    // and counted as 1.
    const QuietCase& c = GetParam();
    if (c.server)
        serve({QStringLiteral("body")});
    if (!c.notifyOn) {
        ASSERT_EQ(cli({"options", "set", "Notify", "off"}).exitCode, 0);
    }
    if (c.fileToFind)
        write(QStringLiteral("a.tmp"), 10);
    const CliResult run = unattendedRun();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(m_inbox.taken().isEmpty());
    EXPECT_FALSE(QFile::exists(m_drive.filePath(QStringLiteral("Temp/a.tmp"))));
    EXPECT_TRUE(log().contains(QStringLiteral("Nothing was left out."))) << log().toStdString();
    // The counter is stored even when nothing was deleted, as "0".
    EXPECT_EQ(storedCounter(QStringLiteral("DeletedCount")), c.fileToFind ? "1" : "0");
}

INSTANTIATE_TEST_SUITE_P(Runs, QuietRunTest,
                         testing::Values(QuietCase{"nothing_found", false, true, true},
                                         QuietCase{"notify_off", true, false, true},
                                         QuietCase{"no_server", true, true, false}),
                         [](const testing::TestParamInfo<QuietCase>& info) { return std::string(info.param.name); });

// The bad bus address is given only to the child's environment, so the test's own bus stays
// connected. Success is judged from standard output, since no notification can arrive.
TEST_F(UnattendedRunTest, WithoutASessionBusTheRunEndsAsUsual) {
    write(QStringLiteral("a.tmp"), 10);
    m_env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
    const CliResult run = unattendedRun();
    EXPECT_EQ(run.exitCode, 0) << run.err.toStdString();
    EXPECT_TRUE(run.out.contains(QStringLiteral("Deleted 1 file(s)"))) << run.out.toStdString();
    EXPECT_FALSE(QFile::exists(m_drive.filePath(QStringLiteral("Temp/a.tmp"))));
}

// Leaving out --yes, with or without --process, gives exit status 2.
TEST_F(UnattendedRunTest, GoesOnlyWithProcessAndYes) {
    for (const QStringList& args : {QStringList{"run", "--unattended"}, QStringList{"run", "--process", "--unattended"}}) {
        const CliResult run = cli(args);
        EXPECT_EQ(run.exitCode, 2) << args.join(' ').toStdString();
    }
}

}  // namespace

// The application object exists before any test runs, because QtDBus connections and the server
// thread's event loop need one.
int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

#include "desktop_notifier_test.moc"
