// The Internet menu: the hand-off to the updater, with a stand-in updater that records how it was started.
#include "common/drive_map.h"
#include "common/posix/detached_program_starter.h"
#include "common/posix/hive_file_registry.h"
#include "common/posix/host_file_system.h"
#include "scrubline/ui/updater_hand_off.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

using namespace scrubline;

namespace {

// AnsweringPrompts records every prompt the hand-off shows, in call order. Each is stored as a
// fixed label, except linkNotOpened, which stores the full text it is given. closeAndCheck returns
// `answer`, so a test sets answer to false to decline the hand-off.
class AnsweringPrompts final : public HandOffPrompts {
public:
    void notFound(QWidget*) override { shown << QStringLiteral("not found"); }
    void updatesFromPackageManager(QWidget*) override { shown << QStringLiteral("package manager"); }
    bool closeAndCheck(QWidget*) override {
        shown << QStringLiteral("close and check");
        return answer;
    }
    void linkNotOpened(QWidget*, const QString& text) override { shown << text; }

    QStringList shown;
    bool answer = true;
};

// A machine with its own registry, C: on a temporary tree, and the cleaner's program folder in it.
struct Machine {
    // updaterBuilt: as a build with the updater, or as one for a distribution without it.
    explicit Machine(bool updaterBuilt = true) : registry(config.path()) {
        // With C: mapped as a fixed drive onto the temporary tree, a registry Path such as
        // "C:\Velloran\Renovo" resolves to tree/Velloran/Renovo. Any other letter, such as Q:,
        // stays unmapped.
        drives.mapLetter(QLatin1Char('C'), common::DriveMapping{tree.path(), common::DriveType::Fixed});
        // The file system is built here, after the mapping, so C: is already in the drive map when
        // it is constructed.
        fileSystem = std::make_unique<common::HostFileSystem>(drives);
        handOff = std::make_unique<UpdaterHandOff>(HandOffServices{
            registry, *fileSystem, starter, prompts,
            [this](const QUrl& link) {
                links << link;
                return desktopTakesLinks;
            },
            tree.filePath(QStringLiteral("cleaner")), updaterBuilt});
    }

    // A stand-in updater in the tree's folder that writes its working folder and arguments to "started".
    void placeUpdater(const QString& folder) {
        QDir().mkpath(tree.filePath(folder));
        QFile program(tree.filePath(folder + QStringLiteral("/renovo")));
        QVERIFY(program.open(QIODevice::WriteOnly));
        // The script prints $PWD and then each argument, each followed by '|'. Started in the
        // cleaner folder with Scrubline and 3.1, it writes "<folder>|Scrubline|3.1|". The final
        // '|' therefore marks a complete write.
        program.write("#!/bin/sh\nprintf '%s|' \"$PWD\" \"$@\" > '" + startedPath().toUtf8() + "'\n");
        program.close();
        // The owner execute bit is what lets the starter run the script as a program.
        program.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    void setPath(const QString& windowsFolder) {
        // The Path value is written in a LocalMachine session and committed, so the hand-off reads
        // it from the same registry.
        auto session = registry.open(common::RegistryRoot::LocalMachine);
        session->writeText(QStringLiteral("Software\\Velloran Software\\Renovo"), QStringLiteral("Path"), windowsFolder);
        session->commit();
    }
    QString startedPath() const { return tree.filePath(QStringLiteral("started")); }
    // This returns an empty string while the file does not exist yet, so polling callers simply
    // keep waiting.
    QString started() const {
        QFile file(startedPath());
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }

    QTemporaryDir config;
    QTemporaryDir tree;
    common::HiveFileRegistry registry;
    common::DriveMap drives;
    std::unique_ptr<common::HostFileSystem> fileSystem;
    common::DetachedProgramStarter starter;
    AnsweringPrompts prompts;
    QList<QUrl> links;
    bool desktopTakesLinks = true;  // whether a program is set up for the links
    std::unique_ptr<UpdaterHandOff> handOff;
};

}  // namespace

class UpdaterHandOffTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void missingUpdaterSaysSoAndStays_data() {
        QTest::addColumn<QString>("path");      // the registry's "Path"; empty: no value
        QTest::addColumn<QString>("placedIn");  // where the stand-in lies; empty: nowhere
        // In the second and third rows an updater sits beside the cleaner, yet "not found" is
        // still expected. A Path that is set but leads nowhere is therefore not followed by the
        // beside-the-cleaner search.
        QTest::newRow("no_path_nothing_beside") << QString() << QString();
        QTest::newRow("path_without_updater") << QStringLiteral("C:\\Velloran\\Renovo") << QStringLiteral("cleaner");
        QTest::newRow("path_on_unmapped_drive") << QStringLiteral("Q:\\Renovo") << QStringLiteral("cleaner");
    }

    void missingUpdaterSaysSoAndStays() {
        QFETCH(QString, path);
        QFETCH(QString, placedIn);
        Machine machine;
        if (!path.isEmpty())
            machine.setPath(path);
        if (!placedIn.isEmpty())
            machine.placeUpdater(placedIn);
        // The call returns false when nothing starts, and the close-and-check question is never
        // reached.
        QVERIFY(!machine.handOff->Renovo1Click(nullptr));
        QCOMPARE(machine.prompts.shown, QStringList{QStringLiteral("not found")});
        // The starter runs the program detached, so the test gives a wrongly started script 200 ms
        // to write its file before checking that it is absent.
        QTest::qWait(200);
        QVERIFY(!QFile::exists(machine.startedPath()));
    }

    void noStartsNothing() {
        Machine machine;
        machine.placeUpdater(QStringLiteral("Velloran/Renovo"));
        machine.setPath(QStringLiteral("C:\\Velloran\\Renovo"));
        // Declining the question must make the hand-off return false after showing only that
        // question.
        machine.prompts.answer = false;
        QVERIFY(!machine.handOff->Renovo1Click(nullptr));
        QCOMPARE(machine.prompts.shown, QStringList{QStringLiteral("close and check")});
        QTest::qWait(200);
        QVERIFY(!QFile::exists(machine.startedPath()));
    }

    void yesStartsTheUpdaterInItsFolder_data() {
        QTest::addColumn<QString>("path");
        QTest::addColumn<QString>("placedIn");
        // The first row finds the updater through the registry's Path. The second has no Path and
        // finds it beside the cleaner.
        QTest::newRow("from_path") << QStringLiteral("C:\\Velloran\\Renovo") << QStringLiteral("Velloran/Renovo");
        QTest::newRow("beside_the_cleaner") << QString() << QStringLiteral("cleaner");
    }

    void yesStartsTheUpdaterInItsFolder() {
        QFETCH(QString, path);
        QFETCH(QString, placedIn);
        Machine machine;
        machine.placeUpdater(placedIn);
        if (!path.isEmpty())
            machine.setPath(path);
        QVERIFY(machine.handOff->Renovo1Click(nullptr));
        QCOMPARE(machine.prompts.shown, QStringList{QStringLiteral("close and check")});
        // The test polls for up to 10 s until the trailing '|' shows the detached script has
        // finished writing.
        QTRY_VERIFY_WITH_TIMEOUT(machine.started().endsWith(QLatin1Char('|')), 10000);
        // The expected folder is canonicalised because the script's $PWD comes back from the shell
        // in resolved form. The updater must run in its own folder with the arguments Scrubline
        // and 3.1.
        QCOMPARE(machine.started(), QDir(machine.tree.filePath(placedIn)).canonicalPath() + QStringLiteral("|Scrubline|3.1|"));
    }

    // A distribution's build leaves the updater out: the command names the package manager and starts
    // nothing, even with an updater in place.
    void withoutTheUpdaterUpdatesComeFromThePackageManager() {
        // Passing false builds the hand-off as for a distribution's build without the updater.
        Machine machine(false);
        machine.placeUpdater(QStringLiteral("cleaner"));
        QVERIFY(!machine.handOff->Renovo1Click(nullptr));
        QCOMPARE(machine.prompts.shown, QStringList{QStringLiteral("package manager")});
        QTest::qWait(200);
        QVERIFY(!QFile::exists(machine.startedPath()));
    }

    void mailAndHomePageGoToTheDesktop() {
        Machine machine;
        machine.handOff->EMailSupport1Click(nullptr);
        machine.handOff->HomePage1Click(nullptr);
        // Links are recorded in click order, so e-mail comes first and the home page second.
        QCOMPARE(machine.links, (QList<QUrl>{UpdaterHandOff::supportAddress(), UpdaterHandOff::homePage()}));
        QCOMPARE(machine.links[0].scheme(), QStringLiteral("mailto"));
        QCOMPARE(machine.links[1].scheme(), QStringLiteral("https"));
        // A link the desktop takes shows no prompt.
        QVERIFY(machine.prompts.shown.isEmpty());
    }

    // Without a program for the link, a box says so and gives the address to use instead.
    void linkNobodyTakesIsExplained() {
        Machine machine;
        // With the opener returning false, each click ends in linkNotOpened, carrying the text
        // that names the address.
        machine.desktopTakesLinks = false;
        machine.handOff->EMailSupport1Click(nullptr);
        machine.handOff->HomePage1Click(nullptr);
        QCOMPARE(machine.prompts.shown.size(), 2);
        QVERIFY(machine.prompts.shown[0].contains(QStringLiteral("No e-mail program")));
        QVERIFY(machine.prompts.shown[0].contains(QStringLiteral("support@velloran.example")));
        QVERIFY(machine.prompts.shown[1].contains(UpdaterHandOff::homePage().toString()));
    }
};

QTEST_MAIN(UpdaterHandOffTest)
#include "updater_hand_off_test.moc"
