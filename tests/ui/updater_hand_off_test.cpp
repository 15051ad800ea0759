// The Internet menu's hand-off to the updater, with a stand-in updater that records how it was started.
#include "common/clock.h"
#include "common/drive_map.h"
#include "common/locale_info.h"
#include "common/posix/detached_program_starter.h"
#include "common/posix/hive_registry.h"
#include "common/posix/host_file_system.h"
#include "common/posix/lnk_shortcut_reader.h"
#include "common/posix/posix_shell.h"
#include "common/posix/xdg_autostart.h"
#include "scrubline/disposal/unavailable_archive.h"
#include "scrubline/model/settings_store.h"
#include "scrubline/model/startup_registration.h"
#include "scrubline/ui/main_window.h"
#include "scrubline/ui/updater_hand_off.h"
#include "scrubline/ui/user_prompts.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace scrubline;

namespace {

class AnsweringPrompts final : public HandOffPrompts, public UserPrompts {
public:
    void notFound(QWidget*) override { shown << QStringLiteral("not found"); }
    bool closeAndCheck(QWidget*) override {
        shown << QStringLiteral("close and check");
        return answer;
    }
    void showError(QWidget*, const QString& text) override { shown << text; }
    bool confirm(QWidget*, const QString&) override { return true; }

    QStringList shown;
    bool answer = true;
};

// A cleaner with its own registry, C: on a temporary tree, and the hand-off bound to its Internet menu.
struct Cleaner {
    Cleaner()
        : registry(config.path()),
          autostart(config.path(), QStringLiteral("scrubline"), QStringLiteral("Scrubline")),
          startup(registry, autostart, QStringLiteral("/opt/scrubline/scrubline")) {
        drives.mapLetter(QLatin1Char('C'), common::DriveMapping{tree.path(), common::DriveType::Fixed});
        fileSystem = std::make_unique<common::HostFileSystem>(drives);
        shortcuts = std::make_unique<common::LnkShortcutReader>(*fileSystem);
        shell = std::make_unique<common::PosixShell>([this](const QString& path) { return fileSystem->hostPath(path); });
        store = std::make_unique<SettingsStore>(registry, locale, clock);
        handOff = std::make_unique<UpdaterHandOff>(HandOffServices{
            registry, *fileSystem, starter, prompts, [this](const QUrl& link) { links << link; },
            tree.filePath(QStringLiteral("cleaner"))});
        window = std::make_unique<TForm1>(MainWindowServices{*store, startup, *fileSystem, *shortcuts, *shell, archive,
                                                             clock, locale, prompts, [](const QString&) {}, {}});
        window->setUpdaterHandOff(handOff.get());
        window->show();
    }

    // A stand-in updater in the tree's folder that writes its arguments and working folder to "started".
    void placeUpdater(const QString& folder) {
        QDir().mkpath(tree.filePath(folder));
        QFile program(tree.filePath(folder + QStringLiteral("/renovo")));
        QVERIFY(program.open(QIODevice::WriteOnly));
        program.write("#!/bin/sh\nprintf '%s|' \"$PWD\" \"$@\" > '" + startedPath().toUtf8() + "'\n");
        program.close();
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void setPath(const QString& windowsFolder) {
        auto session = registry.open(common::RegistryRoot::LocalMachine);
        session->writeText(QStringLiteral("Software\\Velloran Software\\Renovo"), QStringLiteral("Path"), windowsFolder);
        session->commit();
    }
    QString startedPath() const { return tree.filePath(QStringLiteral("started")); }
    QString started() const {
        QFile file(startedPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
    void trigger(const char* item) { window->findChild<QAction*>(QString::fromLatin1(item))->trigger(); }

    QTemporaryDir config;
    QTemporaryDir tree;
    common::HiveRegistry registry;
    common::XdgAutostart autostart;
    StartupRegistration startup;
    common::LocaleInfo locale{QStringLiteral("MM/dd/yy"), QStringLiteral(","), QStringLiteral("AM"),
                              QStringLiteral("PM"), QStringLiteral(".")};
    common::SystemClock clock;
    common::DriveMap drives;
    std::unique_ptr<common::HostFileSystem> fileSystem;
    std::unique_ptr<common::LnkShortcutReader> shortcuts;
    std::unique_ptr<common::PosixShell> shell;
    UnavailableArchive archive;
    std::unique_ptr<SettingsStore> store;
    common::DetachedProgramStarter starter;
    AnsweringPrompts prompts;
    QList<QUrl> links;
    std::unique_ptr<UpdaterHandOff> handOff;
    std::unique_ptr<TForm1> window;
};

}  // namespace

class UpdaterHandOffTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void missingUpdaterSaysSoAndStays_data() {
        QTest::addColumn<QString>("path");      // the registry's "Path"; empty: no value
        QTest::addColumn<QString>("placedIn");  // where the stand-in lies; empty: nowhere
        QTest::newRow("no_path_nothing_beside") << QString() << QString();
        QTest::newRow("path_without_updater") << QStringLiteral("C:\\Velloran\\Renovo") << QStringLiteral("cleaner");
        QTest::newRow("path_on_unmapped_drive") << QStringLiteral("Q:\\Renovo") << QStringLiteral("cleaner");
    }

    void missingUpdaterSaysSoAndStays() {
        QFETCH(QString, path);
        QFETCH(QString, placedIn);
        Cleaner cleaner;
        if (!path.isEmpty())
            cleaner.setPath(path);
        if (!placedIn.isEmpty())
            cleaner.placeUpdater(placedIn);
        cleaner.trigger("Renovo1");
        QCOMPARE(cleaner.prompts.shown, QStringList{QStringLiteral("not found")});
        QVERIFY(cleaner.window->isVisible());
        QTest::qWait(200);
        QVERIFY(!QFile::exists(cleaner.startedPath()));
    }

    void noStartsNothing() {
        Cleaner cleaner;
        cleaner.placeUpdater(QStringLiteral("Velloran/Renovo"));
        cleaner.setPath(QStringLiteral("C:\\Velloran\\Renovo"));
        cleaner.prompts.answer = false;
        cleaner.trigger("Renovo1");
        QCOMPARE(cleaner.prompts.shown, QStringList{QStringLiteral("close and check")});
        QVERIFY(cleaner.window->isVisible());
        QTest::qWait(200);
        QVERIFY(!QFile::exists(cleaner.startedPath()));
    }

    void yesStartsTheUpdaterInItsFolderAndCloses_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("placedIn");
        QTest::newRow("from_path") << QStringLiteral("C:\\Velloran\\Renovo") << QStringLiteral("Velloran/Renovo");
        QTest::newRow("beside_the_cleaner") << QString() << QStringLiteral("cleaner");
    }

    void yesStartsTheUpdaterInItsFolderAndCloses() {
        QFETCH(QString, path);
        QFETCH(QString, placedIn);
        Cleaner cleaner;
        cleaner.placeUpdater(placedIn);
        if (!path.isEmpty())
            cleaner.setPath(path);
        cleaner.trigger("Renovo1");
        QCOMPARE(cleaner.prompts.shown, QStringList{QStringLiteral("close and check")});
        QVERIFY(!cleaner.window->isVisible());
        QTRY_VERIFY_WITH_TIMEOUT(cleaner.started().endsWith(QLatin1Char('|')), 10000);
        QCOMPARE(cleaner.started(), QDir(cleaner.tree.filePath(placedIn)).canonicalPath() + QStringLiteral("|Scrubline|3.1|"));
    }

    void mailAndHomePageGoToTheDesktop() {
        Cleaner cleaner;
        cleaner.trigger("EMailSupport1");
        cleaner.trigger("HomePage1");
        QCOMPARE(cleaner.links, (QList<QUrl>{UpdaterHandOff::supportAddress(), UpdaterHandOff::homePage()}));
        QCOMPARE(cleaner.links[0].scheme(), QStringLiteral("mailto"));
        QCOMPARE(cleaner.links[1].scheme(), QStringLiteral("https"));
    }
};

QTEST_MAIN(UpdaterHandOffTest)
#include "updater_hand_off_test.moc"
