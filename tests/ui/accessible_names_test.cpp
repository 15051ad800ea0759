// Every interactive control of every window of the cleaner has a name a screen reader can announce.
#include "accessible_names.h"
#include "support/fixed_clock.h"
#include "window_machine.h"

#include "scrubline/disposal/extract_folders.h"
#include "scrubline/disposal/statistics.h"
#include "scrubline/ui/about_box.h"
#include "scrubline/ui/de_archive.h"
#include "scrubline/ui/entry_wizard.h"
#include "scrubline/ui/file_icon_provider.h"
#include "scrubline/ui/help_window.h"
#include "scrubline/ui/left_out_window.h"
#include "scrubline/ui/setup_table_model.h"
#include "scrubline/ui/stats_window.h"
#include "scrubline/ui/wizard_dialogs.h"

#include <QStandardPaths>
#include <QTest>

using namespace scrubline;

namespace {

// Wizard prompts that show nothing: warnings are dropped, questions answer no and file or folder
// choices come back cancelled, so no method waits for a user.
class NoDialogs final : public WizardDialogs {
public:
    void warning(QWidget*, const QString&) override {}
    bool question(QWidget*, const QString&) override { return false; }
    std::optional<QString> chooseFile(QWidget*, const QString&) override { return std::nullopt; }
    std::optional<QString> chooseFolder(QWidget*, const QString&) override { return std::nullopt; }
};

}  // namespace

// Each slot builds one window of the cleaner and checks that every interactive control in it has
// an accessible name, hidden steps and modes included.
class AccessibleNamesTest : public QObject {
    Q_OBJECT

    static void expectAllNamed(QWidget& window) {
        const QStringList unnamed = unnamedControls(window);
        // The message joins every unnamed control, so one failure lists all of them at once rather
        // than only the first.
        QVERIFY2(unnamed.isEmpty(), qPrintable(QStringLiteral("controls without an accessible name: ") +
                                               unnamed.join(QStringLiteral(", "))));
    }

private Q_SLOTS:
    // Test mode points QStandardPaths at test-only locations, so the windows built here read and
    // write none of the user's real settings.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    // The toolbar, the lists, the archive view and the progress window, which the main window holds.
    void mainWindow() {
        WindowMachine machine;
        auto window = machine.window();
        expectAllNamed(*window);
    }

    void entryWizard() {
        QTemporaryDir tree;
        common::DriveMap map;
        // One fixed drive C: on a temporary folder gives the wizard's host file system a drive to
        // offer without touching real folders.
        map.mapLetter(u'C', {tree.path(), common::DriveType::Fixed});
        const common::HostFileSystem files(map);
        FileIconProvider icons;
        SetupTableModel model(icons, nullptr);
        NoDialogs dialogs;
        TForm2 wizard(EntryWizardHost{model, std::nullopt, true, QRect(101, 51, 549, 300), true, files, dialogs,
                                      [](int) {}},
                      nullptr);
        expectAllNamed(wizard);
    }

    void statisticsWindow() {
        // A fixed clock and a fixed locale make the dates and number formats the statistics window
        // shows the same on every run.
        const FixedClock clock(QDateTime(QDate(2024, 3, 15), QTime(12, 0)));
        const common::LocaleInfo locale{"MM/dd/yy", ",", "AM", "PM", "."};
        StatCounters counters{"03/05/24", 2, 1, 0, 3500, 300, 0};
        Statistics statistics(counters, locale, clock);
        TForm4 window(statistics, QRect(100, 80, 640, 480));
        expectAllNamed(window);
    }

    void extractDialog() {
        WindowMachine machine;
        const ExtractFolders folders(*machine.fileSystem);
        // The dialog is built directly, with status and error callbacks that drop their text; only
        // its controls are checked, so nothing is extracted.
        TDeArchive dialog(QStringLiteral("C:\\Archive\\SL06-19-98_1.zip"), QStringLiteral("C:\\"), folders,
                          [](int, const QString&) {}, [](const QString&) {}, QRect(100, 80, 640, 480), nullptr);
        expectAllNamed(dialog);
    }

    void smallWindows() {
        // These windows are built without a parent and never shown; unnamedControls still finds
        // their controls, hidden or not.
        AboutBox about(nullptr);
        expectAllNamed(about);
        HelpWindow help(nullptr);
        expectAllNamed(help);
        LeftOutWindow leftOut;
        expectAllNamed(leftOut);
    }
};

// QTEST_MAIN makes the QApplication the widgets need and runs each private slot in turn.
QTEST_MAIN(AccessibleNamesTest)
#include "accessible_names_test.moc"
