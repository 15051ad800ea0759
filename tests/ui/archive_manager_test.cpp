/*
 * Drives the main window's archive manager and its extract dialog end to end. A Machine adds a
 * CD-ROM drive E: over the same tree and makes the Archive folder, and python3 writes real zip
 * archives into it. Each test clicks toolbar buttons, presses keys or fills the extract dialog,
 * then checks the archive list, the contents model, which commands are enabled, the status panel,
 * the recorded prompts and the files on disk. A modal dialog is driven by queuing work with
 * whenDialogOpens before the click that opens it, since that click does not return until the
 * dialog closes.
 */
#include "scrubline/disposal/extract_folders.h"
#include "scrubline/ui/archive_manager.h"
#include "scrubline/ui/de_archive.h"
#include "scrubline/ui/enh_list_view.h"
#include "scrubline/ui/setup_table_model.h"
#include "ui/child_control.h"
#include "ui/window_machine.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QItemSelectionModel>
#include <QLabel>
#include <QStandardPaths>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QScrollBar>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

#include <memory>
#include <sys/stat.h>

using namespace scrubline;

namespace {

// The window's machine with a CD-ROM drive E: on the same tree and the archive folder made.
struct Machine : WindowMachine {
    // E: maps the same tree as C: but as a CD-ROM, so the extract dialog's drive tree is expected
    // to leave it out; Archive lies under the tree, so archives made here show as C:\Archive\....
    Machine() : WindowMachine({{QLatin1Char('E'), common::DriveType::CdRom}}) {
        QDir().mkpath(tree.filePath(QStringLiteral("Archive")));
    }

    // Shows the window and waits until it is exposed, since the focus and key tests need a visible
    // window; qFatal ends the run instead of testing a window that never appeared.
    std::unique_ptr<TForm1> window() {
        auto w = WindowMachine::window();
        w->show();
        if (!QTest::qWaitForWindowExposed(w.get()))
            qFatal("window not shown");
        return w;
    }

    // An archive by Python's zipfile: TEMP/SUB/X.TMP of 19 June 1998 15:07 and A.TXT.
    void archive(const QString& name) {
        // X.TMP holds 1000 bytes of "x", which the contents list shows as "1,000" and
        // restoreSaysWhatHappened compares byte for byte; the 15:07 time shows up as "03:07 PM".
        QProcess python;
        python.start(QStringLiteral("python3"),
                     {QStringLiteral("-c"), QStringLiteral("import sys, zipfile\n"
                                                           "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                                                           "    z.writestr(zipfile.ZipInfo('TEMP/SUB/X.TMP', "
                                                           "(1998, 6, 19, 15, 7, 0)), 'x' * 1000)\n"
                                                           "    z.writestr(zipfile.ZipInfo('A.TXT', "
                                                           "(1998, 6, 19, 9, 0, 0)), 'a')\n"),
                      tree.filePath(QStringLiteral("Archive/") + name)});
        // Waits for python3 to exit, so the archive is on disk before the window lists the folder.
        python.waitForFinished();
    }
};

// The texts of a list widget's rows, in row order.
QStringList listed(const QListWidget* list) {
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

void choose(TForm1& w, int row) {
    // Focus goes to the archive list first, because the Delete and Recycle commands follow which
    // list has focus; processEvents lets the row change reach the manager before the caller checks
    // anything.
    QListWidget* list = w.archiveManager()->listBox1();
    list->setFocus();
    list->setCurrentRow(row);
    QCoreApplication::processEvents();
}

// Switches the manager on, chooses the first archive and selects all it holds.
void openFirstArchive(TForm1& w) {
    // The first click switches the manager on; a second click switches it off again, so callers
    // must start from off.
    child<QToolButton>(w, "EBBackup")->click();
    choose(w, 0);
    w.zipView()->selectAll();
    w.UpdateArchiveButtons();
}

// Each name is looked up as any QObject, because toolbar commands are QActions and the rest
// widgets; true only when every named one is enabled, and true for an empty list.
bool enabled(const TForm1& w, std::initializer_list<const char*> buttons) {
    for (const char* name : buttons) {
        QObject* o = w.findChild<QObject*>(QString::fromLatin1(name));
        const bool on = qobject_cast<QAction*>(o) ? qobject_cast<QAction*>(o)->isEnabled()
                                                  : qobject_cast<QWidget*>(o)->isEnabled();
        if (!on)
            return false;
    }
    return true;
}

bool disabled(const TForm1& w, std::initializer_list<const char*> buttons) {
    // Each name is tested alone, so a single enabled one gives false: {"EBDelete", "EBDeArchive"}
    // with only EBDeArchive enabled returns false, where !enabled(...) would need both on.
    for (const char* name : buttons) {
        if (enabled(w, {name}))
            return false;
    }
    return true;
}

// Runs work while the next modal dialog is open, from the event loop it turns.
void whenDialogOpens(std::function<void(TDeArchive&)> work) {
    // The zero timer fires inside the modal dialog's own event loop, after the opening click has
    // started it, so the dialog is the active modal widget by then; call this before the click,
    // and the run stops if no extract dialog is open.
    QTimer::singleShot(0, [work] {
        auto* dialog = qobject_cast<TDeArchive*>(QApplication::activeModalWidget());
        if (!dialog)
            qFatal("no extract dialog");
        work(*dialog);
    });
}

}  // namespace

class ArchiveManagerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Keeps the window's saved settings in QStandardPaths test locations, away from the user's
    // own.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void switchingOnListsOnlyTheArchivesOfTheFolderAndSetsTheCommands() {
        Machine m;
        m.archive(QStringLiteral("SL6-19-98_2.zip"));
        m.archive(QStringLiteral("SL6-19-98_1.zip"));
        m.archive(QStringLiteral("other.zip"));
        QDir().mkpath(m.tree.filePath(QStringLiteral("Archive/SLfolder.zip")));
        auto w = m.window();
        child<QToolButton>(*w, "EBBackup")->click();

        QVERIFY(child<QWidget>(*w, "Panel3")->isVisible());
        // Only the two SL archive files are listed, in name order though made in reverse, shown
        // without "SL" and ".zip": other.zip lacks the prefix and SLfolder.zip is a folder.
        QCOMPARE(listed(w->archiveManager()->listBox1()), (QStringList{"6-19-98_1", "6-19-98_2"}));
        QVERIFY(w->archiveManager()->chosenName().isEmpty());
        QCOMPARE(w->zipModel().rowCount(), 0);
        QVERIFY(child<QToolButton>(*w, "EBDeArchive")->isVisible());
        QVERIFY(!child<QToolButton>(*w, "EBArchive")->isVisible());
        // With no archive chosen, every file command, restore included, stays disabled.
        QVERIFY(disabled(*w, {"EBDelete", "Delete1", "EBRecycle", "Recycle1", "EBProcess", "Process2", "EBAdd", "Add1",
                              "EBEdit", "Edit1", "Remove2", "EBSplit", "SplitView1", "EBDeArchive"}));

        choose(*w, 0);
        // Row 0 is SL6-19-98_1.zip, whose whole Windows path under C:\Archive becomes the zip file
        // name.
        QCOMPARE(w->ZipFilename(), QStringLiteral("C:\\Archive\\SL6-19-98_1.zip"));
        QVERIFY(enabled(*w, {"EBDelete", "Delete1", "EBRecycle", "Recycle1"}));
        // The columns are name, extension, size twice, date as MM/dd/yy, 12-hour time, and the
        // folder inside the archive with backslashes and a trailing one.
        QCOMPARE(w->zipModel().rows().first(),
                 (QStringList{"X.TMP", ".TMP", "1,000", "1,000", "06/19/98", "03:07 PM", "TEMP\\SUB\\"}));
        // The last row's folder column is empty: the other entry, A.TXT, lies at the archive root.
        QCOMPARE(w->zipModel().rows().last().last(), QString());
        QVERIFY(disabled(*w, {"EBDeArchive"}));
        // Both files of the archive are counted and none is selected yet.
        QCOMPARE(w->statusText(1), QStringLiteral("Selected: 0 of 2"));

        // Delete and Recycle act on the archive only from its own list: they turn off while the
        // contents list has focus and come back with the archive list.
        w->zipView()->setFocus();
        QCoreApplication::processEvents();
        QVERIFY(disabled(*w, {"EBDelete", "Delete1", "EBRecycle", "Recycle1"}));
        w->archiveManager()->listBox1()->setFocus();
        QCoreApplication::processEvents();
        QVERIFY(enabled(*w, {"EBDelete", "Delete1", "EBRecycle", "Recycle1"}));

        // Off and on again: contents gone, nothing chosen.
        child<QToolButton>(*w, "EBBackup")->click();
        // The second click switched the manager off and brought back the Archive button; the third
        // turns it on again with nothing chosen and no contents.
        QVERIFY(child<QToolButton>(*w, "EBArchive")->isVisible());
        child<QToolButton>(*w, "EBBackup")->click();
        QCOMPARE(w->zipModel().rowCount(), 0);
        QVERIFY(w->archiveManager()->chosenName().isEmpty());
    }

    void deleteKeyRemovesTheChosenArchiveAndTheManagerStaysOn() {
        Machine m;
        m.archive(QStringLiteral("SL6-19-98_1.zip"));
        m.archive(QStringLiteral("SL6-19-98_2.zip"));
        auto w = m.window();
        // A copy of the counters taken first, so the last check shows that deleting an archive is
        // not counted as deleting files.
        const StatCounters before = w->MyGlobals.Stats;
        child<QToolButton>(*w, "EBBackup")->click();
        // Nothing chosen: the stray Delete key deletes nothing.
        QTest::keyClick(w.get(), Qt::Key_Delete);
        // Both archives stay after the key, since no archive was chosen.
        QCOMPARE(QDir(m.tree.filePath(QStringLiteral("Archive"))).entryList(QDir::Files).size(), 2);

        choose(*w, 0);
        // In the contents list, where the toolbar's Delete is disabled, the key deletes nothing either.
        w->zipView()->setFocus();
        QCoreApplication::processEvents();
        QVERIFY(disabled(*w, {"EBDelete"}));
        // A selected content row gives the key something it could act on; the checks after show
        // that no question is asked and both archives stay.
        w->zipView()->selectionModel()->select(w->zipModel().index(0, 0),
                                               QItemSelectionModel::Select | QItemSelectionModel::Rows);
        QTest::keyClick(w->zipView(), Qt::Key_Delete);
        QVERIFY(m.prompts.questions.isEmpty());
        QCOMPARE(QDir(m.tree.filePath(QStringLiteral("Archive"))).entryList(QDir::Files).size(), 2);

        // In the archive list the question names the archive and what goes with it.
        w->archiveManager()->listBox1()->setFocus();
        QCoreApplication::processEvents();
        QVERIFY(enabled(*w, {"EBDelete"}));
        // The archive goes after the question, so the recorded prompt answers yes.
        QTest::keyClick(w->archiveManager()->listBox1(), Qt::Key_Delete);
        // The question counts the archive's entries, X.TMP and A.TXT, as its 2 files.
        QCOMPARE(m.prompts.questions, QStringList{"Delete the archive SL6-19-98_1.zip with its 2 files?"});
        QCOMPARE(QDir(m.tree.filePath(QStringLiteral("Archive"))).entryList(QDir::Files),
                 QStringList{"SL6-19-98_2.zip"});
        // The manager stays switched on and lists only the archive that is left.
        QVERIFY(child<QToolButton>(*w, "EBBackup")->isChecked());
        QCOMPARE(listed(w->archiveManager()->listBox1()), QStringList{"6-19-98_2"});
        QCOMPARE(w->MyGlobals.Stats.DeletedCount, before.DeletedCount);
    }

    // No drive holds the archive folder: the manager still lists, opens, restores and deletes its
    // archives, which it shows by their file names.
    void archivesOutOfEveryDriveStayWithinReach() {
        Machine m;
        QTemporaryDir elsewhere;
        // The archive store is moved to a folder that no drive letter maps, so its archives have
        // no Windows path.
        m.archives = ArchiveStore(elsewhere.path(), QString());
        m.archive(QStringLiteral("SL6-19-98_1.zip"));
        // Python writes the archive into C:\Archive as usual; it is then moved into the unmapped
        // folder.
        QVERIFY(QFile::rename(m.tree.filePath(QStringLiteral("Archive/SL6-19-98_1.zip")),
                              elsewhere.filePath(QStringLiteral("SL6-19-98_1.zip"))));
        auto w = m.window();
        openFirstArchive(*w);
        QCOMPARE(listed(w->archiveManager()->listBox1()), QStringList{"6-19-98_1"});
        // With no drive for the folder, the chosen archive is named by its bare file name.
        QCOMPARE(w->ZipFilename(), QStringLiteral("SL6-19-98_1.zip"));
        QCOMPARE(w->zipModel().rowCount(), 2);
        // Extracting into C:\Back without paths puts X.TMP directly in Back, which the next check
        // relies on.
        whenDialogOpens([](TDeArchive& d) {
            d.editDir()->setText(QStringLiteral("C:\\Back"));
            d.button1()->click();
        });
        child<QToolButton>(*w, "EBDeArchive")->click();
        QVERIFY(QFile::exists(m.tree.filePath(QStringLiteral("Back/X.TMP"))));

        // Deleting in this mode removes the chosen archive from the unmapped folder without any
        // error box.
        w->DisposeFiles(DisposalMode::Delete);
        QVERIFY(QDir(elsewhere.path()).isEmpty());
        QVERIFY(m.prompts.errors.isEmpty());
    }

    void restoreWritesTheSelectedFilesAsTheDialogSays() {
        Machine m;
        m.archive(QStringLiteral("SL6-19-98_1.zip"));
        auto w = m.window();
        child<QToolButton>(*w, "EBBackup")->click();
        choose(*w, 0);
        w->zipView()->selectAll();
        w->UpdateArchiveButtons();
        QVERIFY(enabled(*w, {"EBDeArchive"}));

        // Cancel: nothing restored, the status panel as it was.
        const QString status = w->statusText(1);
        // Button2 closes the dialog without extracting.
        whenDialogOpens([](TDeArchive& d) { child<QPushButton>(d, "Button2")->click(); });
        child<QToolButton>(*w, "EBDeArchive")->click();
        QCOMPARE(w->statusText(1), status);

        whenDialogOpens([](TDeArchive& d) {
            d.editDir()->setText(QStringLiteral("C:\\Restore\\With"));
            // With chkPath on the archive's folders are kept, so X.TMP lands in
            // Restore\With\TEMP\SUB.
            d.chkPath()->setChecked(true);
            d.button1()->click();
        });
        child<QToolButton>(*w, "EBDeArchive")->click();
        QCOMPARE(w->statusText(1), QStringLiteral("Complete!"));
        QVERIFY(QFile::exists(m.tree.filePath(QStringLiteral("Restore/With/TEMP/SUB/X.TMP"))));
        QVERIFY(QFile::exists(m.tree.filePath(QStringLiteral("Restore/With/A.TXT"))));

        // The folder is kept for the next time; without paths the files land in it directly.
        whenDialogOpens([](TDeArchive& d) {
            // The dialog reopens with the folder of the last extraction in its box.
            QCOMPARE(d.editDir()->text(), QStringLiteral("C:\\Restore\\With"));
            d.editDir()->setText(QStringLiteral("C:\\Restore\\Flat"));
            // chkPath is left as the new dialog sets it, and X.TMP lands directly in Flat, so
            // keeping paths does not carry over to the next dialog.
            d.button1()->click();
        });
        child<QToolButton>(*w, "EBDeArchive")->click();
        QVERIFY(QFile::exists(m.tree.filePath(QStringLiteral("Restore/Flat/X.TMP"))));
        QVERIFY(m.prompts.errors.isEmpty());
    }

    void extractDialogControlsAndBadFolders_data() {
        QTest::addColumn<QString>("folder");
        QTest::addColumn<bool>("nobodysLink");  // nobody planted C:\Shared\Restore, a link to C:\Secret
        // Every row names a folder the dialog must refuse with one error, leaving the dialog open
        // and nothing created.
        QTest::newRow("empty") << QString() << false;
        QTest::newRow("relative") << QStringLiteral("abc\\def") << false;
        QTest::newRow("unmapped drive") << QStringLiteral("Q:\\Restore") << false;
        QTest::newRow("drive with a relative path") << QStringLiteral("C:Restore") << false;
        // The link lies inside a folder anyone may write to and points at C:\Secret, so following
        // it would create Deeper there.
        QTest::newRow("another user's link on the way") << QStringLiteral("C:\\Shared\\Restore\\Deeper") << true;
    }

    void extractDialogControlsAndBadFolders() {
        QFETCH(QString, folder);
        QFETCH(bool, nobodysLink);
        Machine m;
        QDir().mkpath(m.tree.filePath(QStringLiteral("Sub")));
        if (nobodysLink) {
            // Running ln as nobody through setpriv needs root; other users skip this row.
            if (::geteuid() != 0)
                QSKIP("planting as nobody needs root");
            // The tree at 0755 lets nobody reach Shared, and Shared at 01777 is world-writable
            // with the sticky bit, so nobody can make the link there.
            QVERIFY(::chmod(QFile::encodeName(m.tree.path()).constData(), 0755) == 0);
            QVERIFY(QDir().mkpath(m.tree.filePath(QStringLiteral("Secret"))));
            QVERIFY(QDir().mkpath(m.tree.filePath(QStringLiteral("Shared"))));
            QVERIFY(::chmod(QFile::encodeName(m.tree.filePath(QStringLiteral("Shared"))).constData(), 01777) == 0);
            // ln runs as nobody, so the link is owned by another user than the test.
            QCOMPARE(QProcess::execute(QStringLiteral("setpriv"),
                                       {"--reuid=nobody", "--regid=nogroup", "--clear-groups", "ln", "-s",
                                        m.tree.filePath(QStringLiteral("Secret")),
                                        m.tree.filePath(QStringLiteral("Shared/Restore"))}),
                     0);
        }
        const ExtractFolders folders(*m.fileSystem);
        QStringList statuses;
        QStringList errors;
        TDeArchive d(QStringLiteral("SL1.zip"), QString(), folders,
                     [&](int panel, const QString& text) { statuses << QStringLiteral("%1 %2").arg(panel).arg(text); },
                     [&](const QString& text) { errors << text; }, QRect(100, 100, 600, 400), nullptr);
        // The dialog keeps a fixed 433 by 243 size although the rect passed is 600 by 400.
        QCOMPARE(d.size(), QSize(433, 243));
        QCOMPARE(child<QLabel>(d, "Label1")->text(), QStringLiteral("Archive: SL1.zip"));
        // Three actions with Extract first; restoreSaysWhatHappened picks them by index 0, 1 and
        // 2.
        QCOMPARE(d.cbAction()->currentText(), QStringLiteral("Extract"));
        QCOMPARE(d.cbAction()->count(), 3);
        // C: is listed, the CD-ROM E: is not; the drive root reads "C:\".
        QCOMPARE(d.dirTree1()->topLevelItemCount(), 1);
        // Expanding the drive fills in its folders, so Sub can be found.
        d.dirTree1()->topLevelItem(0)->setExpanded(true);
        QTreeWidgetItem* sub = d.dirTree1()->findItems(QStringLiteral("Sub"), Qt::MatchRecursive).value(0);
        QVERIFY(sub);
        d.dirTree1()->setCurrentItem(sub);
        // Choosing a folder writes its Windows path to the box; the drive root gives "C:\" with
        // its trailing backslash.
        QCOMPARE(d.editDir()->text(), QStringLiteral("C:\\Sub"));
        d.dirTree1()->setCurrentItem(d.dirTree1()->topLevelItem(0));
        QCOMPARE(d.editDir()->text(), QStringLiteral("C:\\"));

        // Ctrl+A leads to the action from every control but the folder box, where it selects the folder for
        // typing over.
        d.show();
        // The dialog must be shown and active for focus changes and key presses to reach its
        // controls.
        d.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        for (QWidget* control : std::initializer_list<QWidget*>{d.dirTree1(), d.chkPath(), d.chkOverWrite(),
                                                                 d.button1()}) {
            control->setFocus();
            QVERIFY(control->hasFocus());
            QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
            QVERIFY2(d.cbAction()->hasFocus(), qPrintable(control->objectName()));
        }
        d.editDir()->setFocus();
        QTest::keyClick(d.editDir(), Qt::Key_A, Qt::ControlModifier);
        QVERIFY(d.editDir()->hasFocus());
        // Ctrl+A selected the whole box, so the typed text replaces it and nothing of "C:\" is
        // left.
        QTest::keyClicks(d.editDir(), QStringLiteral("C:\\Typed"));
        QCOMPARE(d.editDir()->text(), QStringLiteral("C:\\Typed"));

        d.editDir()->setText(folder);
        d.button1()->click();
        // Exactly one error starting "Unable to create directory", which names the link only in
        // the planted-link row.
        QCOMPARE(errors.size(), 1);
        QVERIFY(errors.first().startsWith(QStringLiteral("Unable to create directory")));
        QCOMPARE(errors.first().contains(QStringLiteral("link")), nobodysLink);
        // No status line is posted and the dialog stays open, so the folder can be corrected.
        QVERIFY(statuses.isEmpty());
        QVERIFY(d.isVisible());
        // Neither a Restore folder in the tree nor anything through the link inside Secret was
        // created.
        QVERIFY(!QFile::exists(m.tree.filePath(QStringLiteral("Restore"))));
        QVERIFY(!QFile::exists(m.tree.filePath(QStringLiteral("Secret/Deeper"))));
    }

    // The folder box names what the tree shows chosen, at the first show and after a click on the chosen
    // folder; the tree tells a folder's whole path when hovered.
    void extractFolderIsTheOneTheTreeShows_data() {
        QTest::addColumn<QString>("last");  // the folder of the last extraction
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("chosen");  // the tree's chosen folder; empty when none
        // The first time the box shows the drive root "C:\" and the tree chooses its root item,
        // whose text is "C:".
        QTest::newRow("first time") << QString() << "C:\\" << "C:";
        QTest::newRow("last folder exists") << "C:\\Sub\\Deep" << "C:\\Sub\\Deep" << "Deep";
        // A folder that no longer exists stays in the box, but the tree then chooses nothing.
        QTest::newRow("last folder gone") << "C:\\Gone" << "C:\\Gone" << QString();
    }

    void extractFolderIsTheOneTheTreeShows() {
        QFETCH(QString, last);
        QFETCH(QString, box);
        QFETCH(QString, chosen);
        Machine m;
        QDir().mkpath(m.tree.filePath(QStringLiteral("Sub/Deep")));
        const ExtractFolders folders(*m.fileSystem);
        TDeArchive d(QStringLiteral("SL1.zip"), last, folders, [](int, const QString&) {}, [](const QString&) {},
                     QRect(100, 100, 600, 400), nullptr);
        QCOMPARE(d.editDir()->text(), box);
        QTreeWidgetItem* current = d.dirTree1()->currentItem();
        // The current item counts only when also selected, since a tree can have a current item
        // that is not shown chosen.
        QCOMPARE(current && current->isSelected() ? current->text(0) : QString(), chosen);

        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTreeWidgetItem* drive = d.dirTree1()->topLevelItem(0);
        drive->setExpanded(true);
        QTreeWidgetItem* sub = d.dirTree1()->findItems(QStringLiteral("Sub"), Qt::MatchRecursive).value(0);
        QVERIFY(sub);
        // The tooltip holds the folder's whole Windows path, not just its name.
        QCOMPARE(sub->toolTip(0), QStringLiteral("C:\\Sub"));
        d.dirTree1()->setCurrentItem(sub);
        // The box is changed by hand while Sub stays current, so only the click on Sub itself can
        // bring back "C:\Sub".
        d.editDir()->setText(QStringLiteral("C:\\Elsewhere"));
        QTest::mouseClick(d.dirTree1()->viewport(), Qt::LeftButton, Qt::NoModifier,
                          d.dirTree1()->visualItemRect(sub).center());
        QCOMPARE(d.editDir()->text(), QStringLiteral("C:\\Sub"));
    }

    // The folder tree is narrow: a deep folder, and folders whose names start alike, are shown with their whole
    // names, the tree scrolling sideways as a tree view does, never cut to the same "qt_t...".
    void extractTreeShowsDeepFolderNamesWhole() {
        Machine m;
        // Two deep folders whose names differ only in the last characters: cut short, both would
        // read alike.
        const QString deep = QStringLiteral("Projects/archive_restore_target/qt_test_results_2024");
        QDir().mkpath(m.tree.filePath(deep));
        QDir().mkpath(m.tree.filePath(QStringLiteral("Projects/archive_restore_target/qt_test_results_2025")));
        const ExtractFolders folders(*m.fileSystem);
        TDeArchive d(QStringLiteral("SL1.zip"), QStringLiteral("C:\\Projects\\archive_restore_target"), folders,
                     [](int, const QString&) {}, [](const QString&) {}, QRect(100, 100, 600, 400), nullptr);
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        QTreeWidget* tree = d.dirTree1();
        // Opening with their parent as the last folder makes it the tree's current item.
        QTreeWidgetItem* target = tree->currentItem();
        QVERIFY(target);
        QCOMPARE(target->text(0), QStringLiteral("archive_restore_target"));
        target->setExpanded(true);
        QCOMPARE(target->childCount(), 2);
        // Lets the tree lay out the expanded children before their widths are measured.
        QApplication::processEvents();
        for (QTreeWidgetItem* item : {target, target->child(0), target->child(1)}) {
            // Each item's rectangle must be at least as wide as its text in the tree's font, so no
            // name is cut.
            const int needed = tree->fontMetrics().horizontalAdvance(item->text(0));
            QVERIFY2(tree->visualItemRect(item).width() >= needed,
                     qPrintable(item->text(0) + QStringLiteral(": %1 of %2 pixels")
                                                    .arg(tree->visualItemRect(item).width())
                                                    .arg(needed)));
        }
        // A positive maximum shows the tree scrolls sideways instead of narrowing the items.
        QVERIFY(tree->horizontalScrollBar()->maximum() > 0);
    }

    // The status bar and a box say how many files came back and why the rest did not; "Only extract if
    // newer" replaces older files without "Overwrite existing files".
    void restoreSaysWhatHappened_data() {
        QTest::addColumn<int>("action");
        QTest::addColumn<bool>("overwrite");
        QTest::addColumn<QString>("there");  // the files already in the folder: "none", "older" or "newer"
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("x");  // X.TMP afterwards
        // Action 0 extracts, 1 extracts only newer, 2 newer or missing; "mine" is the four-byte
        // content already in the folder and "" means no X.TMP afterwards.
        QTest::newRow("extract into an empty folder") << 0 << false << "none" << "Complete!" << "new";
        QTest::newRow("extract over files without overwrite")
            << 0 << false << "newer" << "0 of 2 files restored: 2 already exist" << "mine";
        QTest::newRow("extract over files with overwrite") << 0 << true << "newer" << "Complete!" << "new";
        QTest::newRow("only newer over older files") << 1 << false << "older" << "Complete!" << "new";
        QTest::newRow("only newer over newer files")
            << 1 << false << "newer" << "0 of 2 files restored: 2 are not newer" << "mine";
        // Only newer replaces existing files only, so into an empty folder nothing comes back and
        // both files are reported as not in the folder.
        QTest::newRow("only newer into an empty folder")
            << 1 << false << "none" << "0 of 2 files restored: 2 are not in the folder" << "";
        QTest::newRow("newer or missing over older files") << 2 << false << "older" << "Complete!" << "new";
    }

    void restoreSaysWhatHappened() {
        QFETCH(int, action);
        QFETCH(bool, overwrite);
        QFETCH(QString, there);
        QFETCH(QString, status);
        QFETCH(QString, x);
        Machine m;
        m.archive(QStringLiteral("SL6-19-98_1.zip"));
        const QString folder = m.tree.filePath(QStringLiteral("Restore"));
        QDir().mkpath(folder);
        // With "none" the loop stops at once and the folder stays empty.
        for (const char* name : {"X.TMP", "A.TXT"}) {
            if (there == QLatin1String("none"))
                break;
            QFile f(folder + QLatin1Char('/') + QLatin1String(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("mine");
            // The data is flushed first, so writing it out later cannot move the modification time
            // set next.
            f.flush();
            // 1990 is older than the archive's 1998 entries; the current time is newer than them.
            f.setFileTime(there == QLatin1String("older") ? QDateTime(QDate(1990, 1, 1), QTime(0, 0))
                                                          : QDateTime::currentDateTime(),
                          QFileDevice::FileModificationTime);
        }
        auto w = m.window();
        openFirstArchive(*w);
        whenDialogOpens([action, overwrite](TDeArchive& d) {
            d.editDir()->setText(QStringLiteral("C:\\Restore"));
            d.cbAction()->setCurrentIndex(action);
            d.chkOverWrite()->setChecked(overwrite);
            d.button1()->click();
        });
        child<QToolButton>(*w, "EBDeArchive")->click();
        QCOMPARE(w->statusText(1), status);
        QVERIFY(m.prompts.errors.isEmpty());
        // A partial restore also opens a box whose first line is the status with a full stop
        // added.
        if (status == QLatin1String("Complete!"))
            QVERIFY(m.prompts.messages.isEmpty());
        else
            QCOMPARE(m.prompts.messages.value(0).section(QLatin1Char('\n'), 0, 0), status + QLatin1Char('.'));
        QFile result(folder + QStringLiteral("/X.TMP"));
        const QByteArray content = result.open(QIODevice::ReadOnly) ? result.readAll() : QByteArray();
        // "new" means the archive's 1000 "x" bytes, "mine" the untouched old content, and "" a
        // file that was never made, read as empty.
        QCOMPARE(content, x == QLatin1String("new") ? QByteArray(1000, 'x') : x.toLatin1());
    }

    // Restore follows the selection: once the archive is deleted it is disabled. An archive that vanished
    // behind the manager's back is reported once, over the window, and the status does not say Complete!.
    void restoreFollowsTheArchiveAndReportsItsLossOnce() {
        Machine m;
        m.archive(QStringLiteral("SL6-19-98_1.zip"));
        m.archive(QStringLiteral("SL6-19-98_2.zip"));
        auto w = m.window();
        openFirstArchive(*w);
        QVERIFY(enabled(*w, {"EBDeArchive"}));
        w->archiveManager()->listBox1()->setFocus();
        QCoreApplication::processEvents();
        // Deleting the chosen archive leaves none chosen, which turns restore off.
        QTest::keyClick(w->archiveManager()->listBox1(), Qt::Key_Delete);
        QCOMPARE(listed(w->archiveManager()->listBox1()), QStringList{"6-19-98_2"});
        QVERIFY(disabled(*w, {"EBDeArchive"}));

        choose(*w, 0);
        w->zipView()->selectAll();
        QVERIFY(enabled(*w, {"EBDeArchive"}));
        // The archive is removed on disk after it was listed and opened, without the manager
        // knowing.
        QVERIFY(QFile::remove(m.tree.filePath(QStringLiteral("Archive/SL6-19-98_2.zip"))));
        whenDialogOpens([](TDeArchive& d) {
            d.editDir()->setText(QStringLiteral("C:\\Restore"));
            d.button1()->click();
        });
        child<QToolButton>(*w, "EBDeArchive")->click();
        // One error box names the unreadable archive and sits over the main window, and the status
        // counts both files as not restored instead of Complete!.
        QCOMPARE(m.prompts.errors.size(), 1);
        QVERIFY2(m.prompts.errors.first().contains(QStringLiteral("The archive cannot be read")),
                 qPrintable(m.prompts.errors.first()));
        QCOMPARE(m.prompts.errorParents, QStringList{"Form1"});
        QCOMPARE(w->statusText(1), QStringLiteral("0 of 2 files restored: 2 could not be restored"));

        // While the progress window is up, which stays on top, a box goes over it.
        w->showProgress();
        // While the progress window is up, an error box is parented to it so the box shows above
        // it.
        w->AppException(QStringLiteral("Something failed"));
        w->hideProgress();
        QCOMPARE(m.prompts.errorParents.last(), QStringLiteral("Form3"));
    }

    void archivingFromTheResultsMovesTheRowsIntoANewArchiveAndCountsThem() {
        Machine m;
        const QString file = m.tree.filePath(QStringLiteral("Junk/a.tmp"));
        QDir().mkpath(QFileInfo(file).path());
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1234, 'a'));
        f.close();
        auto w = m.window();
        child<QToolButton>(*w, "EBConfirm")->click();
        // A result row made by hand with the real file's name, folder, size and the Archive
        // action.
        ResultItem item;
        item.Name = QStringLiteral("a.tmp");
        item.folder = FoundFolder::root(QStringLiteral("C:\\Junk\\"));
        item.size = 1234;
        item.action = FoundAction::Archive;
        struct stat st {};
        ::stat(QFile::encodeName(file).constData(), &st);
        // The identity is the file's real device and inode numbers, taken from stat, so the row
        // matches the file on disk.
        item.identity = {quint64(st.st_dev), quint64(st.st_ino)};
        w->results().append(item);
        w->results().setAllSelected(true);
        // Archive mode moves the selected rows' files into a new archive: the file and its row go,
        // the archive counters grow by one file of 1234 bytes, and the zip file name becomes the
        // new C:\Archive\SL... archive.
        w->DisposeFiles(DisposalMode::Archive);

        QVERIFY(!QFile::exists(file));
        QCOMPARE(w->results().count(), 0);
        QCOMPARE(w->MyGlobals.Stats.ArchivedCount, 1);
        QCOMPARE(w->MyGlobals.Stats.ArchivedSize, 1234);
        QVERIFY(w->ZipFilename().startsWith(QStringLiteral("C:\\Archive\\SL")));
        QCOMPARE(w->statusText(1), QStringLiteral("Complete!"));
    }
};

// QTEST_MAIN makes the QApplication and runs each private slot, data rows included, in turn.
QTEST_MAIN(ArchiveManagerTest)
#include "archive_manager_test.moc"
