/*
 * Checks that a start-up cleanup run tells the desktop what it freed. NotifyingMachine extends the
 * WindowMachine fixture. Its prepare saves one cleanup entry with confirmation off and writes
 * five-byte files, and its window builds TForm1 with the given arguments and a recording notifier.
 * The test waits for the window to activate, then compares the full list of notifications, so both
 * their count and their wording matter.
 */
#include "common/desktop_notifier.h"
#include "ui/window_machine.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtTest>

using scrubline::CleanupEntry;

namespace {

// Keeps what the window hands to the desktop's notification service.
class RecordingNotifier final : public common::DesktopNotifier {
public:
    // Keeps the summary and body joined by '|' and reports success.
    bool notify(const common::DesktopNotification& notification) override {
        shown << notification.summary + QLatin1Char('|') + notification.body;
        return true;
    }
    QStringList shown;
};

struct NotifyingMachine : WindowMachine {
    std::unique_ptr<scrubline::TForm1> window(const QStringList& arguments) {
        scrubline::MainWindowServices services{
            *store, startup, *fileSystem, *shortcuts, *shell, archives, clock, locale, prompts,
            [](const QString&) {}, arguments, state.filePath(QStringLiteral("scrubline"))};
        // The notifier is a member of the machine, so it outlives the window holding its address
        // as long as the machine is declared first.
        services.notifier = &notifier;
        return std::make_unique<scrubline::TForm1>(services);
    }
    void prepare(const QList<QByteArray>& files, bool notify) {
        scrubline::SettingsModel settings = store->LoadSettings();
        settings.Entries = {CleanupEntry{"C:\\junk", "*.tmp", " ", " ", "Yes", " ", "Delete", "Bootup Only"}};
        // No confirmation, so the run does not stop on a prompt.
        settings.Confirm = false;
        settings.Notify = notify;
        store->SaveSettings(settings);
        QDir(tree.path()).mkpath(QStringLiteral("junk"));
        for (const QByteArray& name : files) {
            QFile file(tree.filePath(QStringLiteral("junk/") + QString::fromUtf8(name)));
            QVERIFY(file.open(QIODevice::WriteOnly));
            // Five bytes each: two files free 10 bytes, one file frees 5.
            file.write("12345");
        }
    }
    RecordingNotifier notifier;
};

}  // namespace

class StartupNotificationTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // One notification after a start-up run that found something, none when it found nothing, when the
    // option is off, or after a manual run.
    void startupRunTellsTheDesktop_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QList<QByteArray>>("files");
        QTest::addColumn<bool>("notify");
        QTest::addColumn<QStringList>("shown");
        const QString log = QStringLiteral("Some files were left out; see %1");
        QTest::newRow("files found") << QStringList{"-a"} << QList<QByteArray>{"a.tmp", "b.tmp"} << true
                                     << QStringList{"Scrubline freed 10 bytes: 2 files deleted|"};
        QTest::newRow("nothing found") << QStringList{"-a"} << QList<QByteArray>{} << true << QStringList{};
        QTest::newRow("option off") << QStringList{"-a"} << QList<QByteArray>{"a.tmp"} << false << QStringList{};
        // Without -a the same file is present, yet no notification follows.
        QTest::newRow("manual run") << QStringList{} << QList<QByteArray>{"a.tmp"} << true << QStringList{};
        // A name with a backslash in it is left out by the run, so only the 5 bytes of a.tmp are
        // freed and the body points to the log.
        QTest::newRow("something left out") << QStringList{"-a"} << QList<QByteArray>{"a.tmp", "no\\form.tmp"} << true
                                            << QStringList{"Scrubline freed 5 bytes: 1 file deleted|" + log};
    }

    void startupRunTellsTheDesktop() {
        QFETCH(QStringList, arguments);
        QFETCH(QList<QByteArray>, files);
        QFETCH(bool, notify);
        QFETCH(QStringList, shown);
        NotifyingMachine m;
        m.prepare(files, notify);
        auto w = m.window(arguments);
        w->show();
        QTRY_VERIFY(w->MyGlobals.Activated);
        // One more pass of events after activation lets anything the run queued reach the notifier
        // before the list is read.
        QCoreApplication::processEvents();
        const QString logPath = m.state.filePath(QStringLiteral("scrubline/last-run.log"));
        // The log lies in the per-test state folder, so its path is filled in here rather than in
        // the data.
        for (QString& line : shown)
            line = line.arg(logPath);
        QCOMPARE(m.notifier.shown, shown);
    }
};

QTEST_MAIN(StartupNotificationTest)
#include "startup_notification_test.moc"
