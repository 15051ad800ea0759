/*
 * Drives the entry wizard (TForm2) through Qt Test. Each slot builds a Desk, which is a temporary
 * tree mapped as drives C: and D:, a host file system, a setup table model, a reach guard and fake
 * dialogs. The slot opens the wizard over that Desk and moves it with Next, Back, Help and Cancel
 * clicks. It then checks the visible panel, the memo text, the controls and the entries the model
 * holds afterwards. FakeDialogs answers the wizard's warning, question and chooser calls with
 * values the test sets beforehand. Data-driven slots pair a _data function with a body that
 * fetches its columns by name.
 */
#include "common/drive_map.h"
#include "common/posix/host_file_system.h"
#include "scrubline/model/reach_guard.h"
#include "scrubline/ui/entry_wizard.h"
#include "scrubline/ui/file_icon_provider.h"
#include "scrubline/ui/help_window.h"
#include "scrubline/ui/number_box.h"
#include "scrubline/ui/setup_table_model.h"
#include "scrubline/ui/wizard_dialogs.h"
#include "ui/child_control.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QStyle>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace scrubline;

// Lets QList<CleanupEntry> serve as a QTest data column and as a QCOMPARE operand; without the
// declaration addColumn on this type does not compile.
Q_DECLARE_METATYPE(QList<CleanupEntry>)

namespace {

// Records the wizard's boxes and answers its file choosers with set host paths.
class FakeDialogs final : public WizardDialogs {
public:
    // Warnings are only collected, never shown, so tests assert on their exact text and count: one
    // caution in specificationBoxes, and one report for a choice outside every drive in
    // browseButtonsGiveWindowsPaths.
    void warning(QWidget*, const QString& text) override { warnings << text; }
    // Returns whatever the test put in answer before the click. ruleThatReachesTooFar sets it
    // false and then true to take both paths at Finish.
    bool question(QWidget*, const QString& text) override {
        questions << text;
        return answer;
    }
    // Logs the folder the wizard opens the chooser in, then returns the preset file. file is an
    // empty optional until a test assigns it.
    std::optional<QString> chooseFile(QWidget*, const QString& startFolder) override {
        startFolders << startFolder;
        return file;
    }
    // Shares startFolders with chooseFile, so the start folders of both choosers land in one list
    // in call order.
    std::optional<QString> chooseFolder(QWidget*, const QString& startFolder) override {
        startFolders << startFolder;
        return folder;
    }
    QStringList warnings;
    QStringList questions;
    // Defaults to yes, so a question asked at Finish lets the wizard go on unless a test says
    // otherwise.
    bool answer = true;
    QStringList startFolders;
    std::optional<QString> file;
    std::optional<QString> folder;
};

// Exact warning the wizard must raise when a specification such as "*.*" or "*.*x" is typed;
// specificationBoxes compares the warnings list to it word for word.
const QString kCaution = QStringLiteral(
    "Use caution when using *.* as a file type!  This can delete all programs on a hard drive if an incorrect "
    "location is used!");

// C: on a temporary tree holding "Program Files/Common", D: a stick's folder inside it.
struct Desk {
    // The folders are made before the letters are mapped, so both drive roots exist. D:'s root
    // lies inside C:'s, so the stick's files can be reached under two letters.
    Desk() {
        QDir(tree.path()).mkpath(QStringLiteral("Program Files/Common"));
        QDir(tree.path()).mkpath(QStringLiteral("media/stick/dir"));
        common::DriveMap map;
        map.mapLetter(u'C', {tree.path(), common::DriveType::Fixed});
        map.mapLetter(u'D', {tree.path() + QStringLiteral("/media/stick"), common::DriveType::Removable});
        files = std::make_unique<common::HostFileSystem>(map);
        // icons is declared before model, so it is built first and destroyed after the model that
        // was handed it.
        model = std::make_unique<SetupTableModel>(icons, nullptr);
        // The tree stands for the home folder, so a rule over C:\ reaches too far.
        guard = std::make_unique<ReachGuard>(map, tree.path());
    }

    // Opens a wizard over this desk. addMode picks adding or editing, and selected is the model
    // row to copy or edit, with none when nullopt. QRect(101, 51, 549, 300) plays the main window
    // the wizard centres on. Help clicks append their topic to helpTopics. The wizard holds
    // references into the Desk, so the Desk must outlive it. In every slot the Desk is declared
    // first and is therefore destroyed last.
    std::unique_ptr<TForm2> wizard(bool addMode, std::optional<int> selected) {
        auto w = std::make_unique<TForm2>(EntryWizardHost{*model, selected, addMode, QRect(101, 51, 549, 300), true,
                                                          *files, dialogs, [this](int n) { helpTopics << n; },
                                                          guard.get()},
                                          nullptr);
        w->show();
        return w;
    }

    // Declared first, so the temporary tree is removed only after the file system, model and guard
    // built over it are gone.
    QTemporaryDir tree;
    std::unique_ptr<common::HostFileSystem> files;
    FileIconProvider icons;
    std::unique_ptr<SetupTableModel> model;
    std::unique_ptr<ReachGuard> guard;
    FakeDialogs dialogs;
    QList<int> helpTopics;
};

// Clicks the named push button. child stops the whole run with qFatal if no such button exists.
void click(const QWidget& w, const char* button) { QTest::mouseClick(child<QPushButton>(w, button), Qt::LeftButton); }

// Presses Next until the step reaches the target, and does nothing if the wizard is already there
// or past it. The loop relies on every click advancing the step, so targets stay within 0 to 6.
void walkTo(TForm2& w, int step) {
    while (w.WizardStep < step)
        click(w, "NextBtn");
}

// Step 6 is the summary, where Next reads Finish; one more click stores the entry, or raises a
// question that dialogs.answer settles.
void finish(TForm2& w) {
    walkTo(w, 6);
    click(w, "NextBtn");
}

// Joins the names of panels not hidden: one shown panel gives its name, none gives an empty
// string, and two would give e.g. "Panel1Panel2" and fail the compare. isHidden tests each panel's
// own flag, independent of whether its parent is shown.
QString visiblePanel(const TForm2& w) {
    QString shown;
    for (const char* name : {"Panel1", "Panel2", "Panel3", "Panel4", "Panel5"}) {
        if (!child<QWidget>(w, name)->isHidden())
            shown += QString::fromLatin1(name);
    }
    return shown;
}

// The first line is the current step's prompt; on the summary step the following lines list what
// Finish will store.
QStringList memoLines(const TForm2& w) { return child<QPlainTextEdit>(w, "Memo1")->toPlainText().split(u'\n'); }

// processEvents lets pending layout and paint run before grab. A failed QVERIFY returns from this
// helper only, marking the test failed while the caller's function keeps running.
void saveScreenshot(QWidget& w, const QString& name) {
    QCoreApplication::processEvents();
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    QVERIFY(w.grab().save(QStringLiteral(SCREENSHOT_DIR "/entry_wizard_%1.png").arg(name)));
}

// Loading this entry fills every control: ">=30 Days" becomes "Greater than or equal to" with 30,
// "> 1,024 KBytes" becomes "Greater than" with 1024 KBytes, and Archive and Manual Only pick their
// radios.
const CleanupEntry kStored{QStringLiteral("C:\\Temp"), QStringLiteral("*.LNK"),   QStringLiteral(">=30 Days"),
                           QStringLiteral("> 1,024 KBytes"), QStringLiteral(" "),     QStringLiteral("Yes"),
                           QStringLiteral("Archive"), QStringLiteral("Manual Only")};
// Placed at row 0 in openAndFinish so the selected row 1 is kStored. The expected lists show an
// added entry appended at the end and an edited one replaced in place.
const CleanupEntry kOther{QStringLiteral("\\Windows"), QStringLiteral("*.gid"),  QStringLiteral(" "),
                          QStringLiteral(" "),          QStringLiteral("Yes"),   QStringLiteral(" "),
                          QStringLiteral("Delete"),     QStringLiteral("None")};

}  // namespace

// Qt Test runs the private slots in declaration order; each slot builds its own Desk, so no state
// carries from one to the next.
class EntryWizardTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Runs once before every other slot; test mode points QStandardPaths at test locations instead
    // of the user's real folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void windowLayout() {
        Desk desk;
        auto w = desk.wizard(true, std::nullopt);
        QCOMPARE(w->windowTitle(), QStringLiteral("Scrubline Wizard"));
        QCOMPARE(w->size(), QSize(433, 293));
        // The wizard floats above other windows and has no minimise or maximise buttons.
        QVERIFY(w->windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(w->windowFlags() & Qt::WindowMinMaxButtonsHint));
        // Centred on the main window with integer halving: 101 + (549 - 433) / 2, 51 + (300 - 293) / 2.
        QCOMPARE(w->pos(), QPoint(159, 54));
        QVERIFY(child<QLabel>(*w, "AddCopyLabel")->font().bold());
        QVERIFY(child<QPushButton>(*w, "NextBtn")->isDefault());
        QVERIFY(!child<QPushButton>(*w, "BackBtn")->isEnabled());
        QVERIFY(!child<QPushButton>(*w, "HelpBtn")->isEnabled());
        QCOMPARE(child<QRadioButton>(*w, "BootManRadio")->text(), QStringLiteral("Bootup && Manual"));
        QVERIFY(child<QToolButton>(*w, "ExplorerButton1")->autoRaise());
        // Esc cancels, and so does the close box.
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QCOMPARE(w->result(), int(QDialog::Rejected));
        QCOMPARE(desk.model->entries().size(), 0);
        // The second wizard is walked to the summary first, so even closing from the last step
        // rejects and stores nothing.
        auto closed = desk.wizard(true, std::nullopt);
        walkTo(*closed, 6);
        QVERIFY(closed->close());
        QCOMPARE(closed->result(), int(QDialog::Rejected));
        QCOMPARE(desk.model->entries().size(), 0);
    }

    // Rows cover adding with no selection, copying row 1 and editing row 1, each finished without
    // touching a control.
    void openAndFinish_data() {
        QTest::addColumn<bool>("addMode");
        QTest::addColumn<bool>("selected");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("spec");
        QTest::addColumn<QList<CleanupEntry>>("after");
        // Adding without a selection starts from these values. The two-space age and size stand
        // for no condition, as the "none" row of conditionsRoundTrip writes them.
        const CleanupEntry startValues{QStringLiteral("C:\\"), QStringLiteral("*.tmp"), QStringLiteral("  "),
                                       QStringLiteral("  "),   QStringLiteral("Yes"),   QStringLiteral(" "),
                                       QStringLiteral("Recycle"), QStringLiteral("Bootup & Manual")};
        // Adding appends: with no selection the start values go after the two stored entries;
        // copying appends a second kStored; editing rewrites row 1 with its own values, leaving
        // the list as it was.
        QTest::newRow("add_without_selection") << true << false << "Adding..." << "C:\\" << "*.tmp"
                                               << QList<CleanupEntry>{kOther, kStored, startValues};
        QTest::newRow("add_copies_the_selection") << true << true << "Adding..." << "C:\\Temp" << "*.LNK"
                                                  << QList<CleanupEntry>{kOther, kStored, kStored};
        QTest::newRow("edit_rewrites_the_selection") << false << true << "Editing selection..." << "C:\\Temp"
                                                     << "*.LNK" << QList<CleanupEntry>{kOther, kStored};
    }

    // QFETCH takes columns by name, so the fetch order need not follow the column order.
    void openAndFinish() {
        QFETCH(QString, heading);
        QFETCH(QString, location);
        QFETCH(QString, spec);
        QFETCH(QList<CleanupEntry>, after);
        QFETCH(bool, addMode);
        QFETCH(bool, selected);
        Desk desk;
        desk.model->setEntries({kOther, kStored});
        auto w = desk.wizard(addMode, selected ? std::optional<int>(1) : std::nullopt);
        QCOMPARE(child<QLabel>(*w, "AddCopyLabel")->text(), heading);
        QCOMPARE(child<QLineEdit>(*w, "EditLoc")->text(), location);
        QCOMPARE(child<QLineEdit>(*w, "EditFile")->text(), spec);
        finish(*w);
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(desk.model->entries(), after);
        QVERIFY(desk.dialogs.warnings.isEmpty());
    }

    void loadingFillsEveryControl() {
        Desk desk;
        desk.model->setEntries({kStored});
        auto w = desk.wizard(false, 0);
        // Step 1 is the specification step, where the shortcut box appears. child searches all
        // descendants, so controls on later panels are read here too.
        walkTo(*w, 1);
        // "*.LNK" offers the shortcut box with its stored state.
        QVERIFY(!child<QCheckBox>(*w, "LnkCB")->isHidden());
        QVERIFY(child<QCheckBox>(*w, "LnkCB")->isChecked());
        QVERIFY(!child<QCheckBox>(*w, "CBIncSubDir")->isChecked());
        QCOMPARE(child<QComboBox>(*w, "CBAge")->currentText(), QStringLiteral("Greater than or equal to"));
        QCOMPARE(child<NumberBox>(*w, "EditAge")->value(), 30);
        QVERIFY(!child<NumberBox>(*w, "EditAge")->isHidden());
        QVERIFY(!child<QLabel>(*w, "DaysLabel")->isHidden());
        QCOMPARE(child<QComboBox>(*w, "CBSize")->currentText(), QStringLiteral("Greater than"));
        QCOMPARE(child<NumberBox>(*w, "EditSize")->value(), 1024);
        QCOMPARE(child<QComboBox>(*w, "CBByte")->currentText(), QStringLiteral("KBytes"));
        QVERIFY(child<QRadioButton>(*w, "ArchiveRadio")->isChecked());
        QVERIFY(child<QRadioButton>(*w, "ManualRadio")->isChecked());
        // Cancel after loading leaves the stored entry exactly as it was.
        click(*w, "CancelBtn");
        QCOMPARE(w->result(), int(QDialog::Rejected));
        QCOMPARE(desk.model->entries(), QList<CleanupEntry>{kStored});
    }

    void stepWalk() {
        Desk desk;
        auto w = desk.wizard(true, std::nullopt);
        // Indexed by step: steps 0 and 6 show no panel, and steps 1 to 5 show Panel1 to Panel5.
        const QString panels[] = {"", "Panel1", "Panel2", "Panel3", "Panel4", "Panel5", ""};
        const QString firstLines[] = {
            "Welcome to Scrubline Wizard.  This wizard will assist in creating the settings for a successful search "
            "of scrub stored on local, removable, and networked drives.",
            "What file type is desired for scrub clean up?",
            "What location is desired for scrub clean up?",
            "Optionally, files will be found if meeting file age and file size requirements.",
            "Almost done...Scrubline now needs to know what to do with files that are found:",
            "Last step...Scrubline can search during boot-up, manual operation, or both.",
            "Complete!  Use the Back button to make changes, Finish to save changes, or Cancel to close without "
            "saving changes."};
        // Each step is reached by Next alone from the welcome step; the caption, Help and Back
        // states are checked at every stop.
        for (int step = 0; step <= 6; ++step) {
            walkTo(*w, step);
            QCOMPARE(w->WizardStep, step);
            QCOMPARE(visiblePanel(*w), panels[step]);
            QCOMPARE(memoLines(*w).first(), firstLines[step]);
            QCOMPARE(child<QPushButton>(*w, "NextBtn")->text(), step == 6 ? "&Finish" : "&Next >");
            QCOMPARE(child<QPushButton>(*w, "HelpBtn")->isEnabled(), step > 0 && step < 6);
            QCOMPARE(child<QPushButton>(*w, "BackBtn")->isEnabled(), step > 0);
            saveScreenshot(*w, QStringLiteral("step%1").arg(step));
        }
        // The summary of the start values has no Size or Age line, because both conditions are
        // empty.
        QCOMPARE(memoLines(*w).mid(1),
                 (QStringList{" ", "Recycle:", " ", "     What: *.tmp", "     Where: C:\\",
                              "     When: During Boot-up & Manual"}));
        // Back from the summary gives the Next caption and Help again; the pages are rebuilt the same.
        click(*w, "BackBtn");
        QCOMPARE(w->WizardStep, 5);
        QCOMPARE(child<QPushButton>(*w, "NextBtn")->text(), QStringLiteral("&Next >"));
        QVERIFY(child<QPushButton>(*w, "HelpBtn")->isEnabled());
        QCOMPARE(visiblePanel(*w), QStringLiteral("Panel5"));
        // Back from the summary rebuilds each earlier step until the welcome step, where Back and
        // Help are off again and no entry was stored.
        while (w->WizardStep > 0)
            click(*w, "BackBtn");
        QVERIFY(!child<QPushButton>(*w, "BackBtn")->isEnabled());
        QVERIFY(!child<QPushButton>(*w, "HelpBtn")->isEnabled());
        QCOMPARE(visiblePanel(*w), QString());
        QCOMPARE(desk.model->entries().size(), 0);
    }

    // Hiding and showing the wizard again (the main window minimised and restored) is no new opening: the
    // step and the conditions stay, and Back never leads before the welcome step.
    void showingAgainKeepsTheStepAndBackStopsAtTheWelcome() {
        Desk desk;
        desk.model->setEntries({kStored});
        auto w = desk.wizard(false, 0);
        walkTo(*w, 3);
        // Index 3 differs from the loaded condition, so a reload on show would be caught by the
        // later compare.
        child<QComboBox>(*w, "CBSize")->setCurrentIndex(3);
        w->hide();
        w->show();
        QCOMPARE(w->WizardStep, 3);
        QCOMPARE(visiblePanel(*w), QStringLiteral("Panel3"));
        QCOMPARE(child<QComboBox>(*w, "CBAge")->currentText(), QStringLiteral("Greater than or equal to"));
        QCOMPARE(child<QComboBox>(*w, "CBSize")->currentIndex(), 3);
        while (w->WizardStep > 0)
            click(*w, "BackBtn");
        QVERIFY(!child<QPushButton>(*w, "BackBtn")->isEnabled());
        // Calls the shared click handler with BackBtn as sender, since a disabled button ignores
        // mouse clicks. At step 0 the step must stay 0.
        w->NextBtnClick(child<QPushButton>(*w, "BackBtn"));
        QCOMPARE(w->WizardStep, 0);
        QCOMPARE(visiblePanel(*w), QString());
    }

    // Edit and Finish without touching a control keeps its stored text, even one the controls cannot show;
    // the summary shows what Finish will store.
    void untouchedControlsKeepTheStoredText_data() {
        // Each row stores a text the controls cannot represent; the summary column lists lines
        // from the action to When.
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("size");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QStringList>("summary");  // the summary's lines from the action to When
        // The age text is shown raw because it holds no number, while the size still parses and
        // reads "Greater than 1024KBytes".
        QTest::newRow("age without a number")
            << ">=abc Days" << "> 1,024 KBytes" << "Archive"
            << QStringList{"Archive:", " ", "     What: *.LNK", "     Where: C:\\Temp",
                           "     Size: Greater than 1024KBytes", "     Age: >=abc Days", "     When: During Manual Only"};
        // 5,000,000,000 is beyond 2,147,483,647, the box's largest value, so the size is shown raw
        // and the age still parses.
        QTest::newRow("size beyond the box")
            << ">=30 Days" << "> 5,000,000,000 Bytes" << "Archive"
            << QStringList{"Archive:", " ", "     What: *.LNK", "     Where: C:\\Temp",
                           "     Size: > 5,000,000,000 Bytes", "     Age: Greater than or equal to 30 Days",
                           "     When: During Manual Only"};
        // Empty conditions drop the Size and Age lines, and the unknown action is named as stored.
        QTest::newRow("unknown action")
            << "  " << "  " << "Shred"
            << QStringList{"Shred:", " ", "     What: *.LNK", "     Where: C:\\Temp", "     When: During Manual Only"};
    }

    void untouchedControlsKeepTheStoredText() {
        QFETCH(QString, age);
        QFETCH(QString, size);
        QFETCH(QString, action);
        QFETCH(QStringList, summary);
        Desk desk;
        CleanupEntry stored = kStored;
        stored.Age = age;
        stored.Size = size;
        stored.Action = action;
        desk.model->setEntries({stored});
        auto w = desk.wizard(false, 0);
        walkTo(*w, 6);
        // mid(2) skips the prompt line and the blank line that follows it.
        QCOMPARE(memoLines(*w).mid(2), summary);
        click(*w, "NextBtn");
        // Finishing with untouched controls must store the entry unchanged, including the texts
        // the controls cannot show.
        QCOMPARE(desk.model->entries(), QList<CleanupEntry>{stored});
    }

    // A rule that deletes every match in the home folder without an age condition is named on the summary
    // and asked about at Finish: No stays on the summary and stores nothing; Yes stores it. An entry edited
    // back to what is stored is asked about no more.
    void ruleThatReachesTooFarIsAskedAboutBeforeItIsStored() {
        Desk desk;
        const QString warning =
            QStringLiteral("This entry deletes every *.tmp in your home folder at once, without the Trash.");
        auto w = desk.wizard(true, std::nullopt);
        walkTo(*w, 4);
        child<QRadioButton>(*w, "DeleteRadio")->setChecked(true);
        walkTo(*w, 6);
        QVERIFY(memoLines(*w).contains(QStringLiteral("Warning: ") + warning));
        // Answering No must keep the wizard open on step 6 and leave the model empty.
        desk.dialogs.answer = false;
        click(*w, "NextBtn");
        QCOMPARE(desk.dialogs.questions, QStringList{warning + QStringLiteral(" Continue?")});
        QCOMPARE(w->WizardStep, 6);
        QVERIFY(w->isVisible());
        QCOMPARE(desk.model->entries().size(), 0);
        desk.dialogs.answer = true;
        click(*w, "NextBtn");
        QCOMPARE(w->result(), int(QDialog::Accepted));
        QCOMPARE(desk.model->entries().value(0).Action, QStringLiteral("Delete"));

        desk.dialogs.questions.clear();
        // Editing row 0, which now holds the accepted rule, and finishing unchanged raises no
        // question.
        auto edit = desk.wizard(false, 0);
        finish(*edit);
        QCOMPARE(edit->result(), int(QDialog::Accepted));
        QVERIFY(desk.dialogs.questions.isEmpty());
    }

    // A stored value the wizard rewrites by itself is named on the summary, before Finish.
    void rewriteOfAStoredValueIsToldBeforeFinish() {
        Desk desk;
        CleanupEntry stored = kStored;
        // Lower case with a trailing backslash. On disk the folder is "Program Files/Common", so
        // the wizard rewrites it to the disk's case without the backslash.
        stored.Path = QStringLiteral("c:\\program files\\common\\");
        desk.model->setEntries({stored});
        auto w = desk.wizard(false, 0);
        walkTo(*w, 6);
        const QString memo = memoLines(*w).join(QLatin1Char('\n'));
        // The summary must show both the stored text and its rewrite, so the user sees the change
        // before Finish.
        QVERIFY2(memo.contains(QStringLiteral("c:\\program files\\common\\")) &&
                     memo.contains(QStringLiteral("C:\\Program Files\\Common")),
                 qPrintable(memo));
        click(*w, "NextBtn");
        QCOMPARE(desk.model->entries().value(0).Path, QStringLiteral("C:\\Program Files\\Common"));
    }

    // The longest condition name and the largest number are shown whole in the Part's fixed sizes.
    void longestTextsFitTheirBoxes() {
        // The wizard must keep its fixed 433 by 293 size while both boxes hold their longest
        // content.
        Desk desk;
        auto w = desk.wizard(true, std::nullopt);
        walkTo(*w, 3);
        for (const char* name : {"CBAge", "CBSize"}) {
            auto* box = child<QComboBox>(*w, name);
            QCOMPARE(box->width(), 147);
            // Index 2 is "Greater than or equal to", the longest condition name.
            box->setCurrentIndex(2);
            QStyleOptionComboBox option;
            option.initFrom(box);
            option.currentText = box->currentText();
            option.rect = box->rect();
            // The edit field's rectangle from the current style, which excludes the frame and the
            // drop-down arrow.
            const QRect field =
                box->style()->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxEditField, box);
            const int needed = box->fontMetrics().horizontalAdvance(box->currentText());
            QVERIFY2(needed <= field.width(),
                     qPrintable(QStringLiteral("%1: %2 of %3").arg(name).arg(needed).arg(field.width())));
        }
        for (const char* name : {"EditAge", "EditSize"}) {
            auto* box = child<NumberBox>(*w, name);
            box->show();
            // 2147483647 is the largest 32-bit int, and so the widest number the box can hold.
            box->setValue(2147483647);
            QLineEdit* edit = box->findChild<QLineEdit*>();
            const QMargins margins = edit->textMargins();
            // A line edit keeps two pixels free on either side of its text.
            const int room = edit->contentsRect().width() - margins.left() - margins.right() - 4;
            const int needed = edit->fontMetrics().horizontalAdvance(edit->text());
            QVERIFY2(needed <= room, qPrintable(QStringLiteral("%1: %2 of %3").arg(name).arg(needed).arg(room)));
        }
        QCOMPARE(w->size(), QSize(433, 293));
    }

    // Help on steps 1 to 5 opens topic 2499 plus the step: step 1 gives 2500 and step 5 gives
    // 2504. Each topic must exist in HelpWindow.
    void helpOpensTheStepsTopic() {
        Desk desk;
        auto w = desk.wizard(true, std::nullopt);
        for (int step = 1; step <= 5; ++step) {
            walkTo(*w, step);
            click(*w, "HelpBtn");
        }
        QCOMPARE(desk.helpTopics, (QList<int>{2500, 2501, 2502, 2503, 2504}));
        for (int topic : desk.helpTopics)
            QVERIFY(HelpWindow::hasTopic(topic));
    }

    // The shortcut box appears only for a single "*.lnk" in any letter case; "*.lnk;*.tmp" shows
    // none. The caution comes for "*.*" and for "*.*x".
    void specificationBoxes_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<bool>("shortcutBox");
        QTest::addColumn<bool>("caution");
        QTest::newRow("lnk") << "*.lnk" << true << false;
        QTest::newRow("lnk_upper_case") << "*.LNK" << true << false;
        QTest::newRow("lnk_mixed_case") << "*.lNk" << true << false;
        QTest::newRow("lnk_in_a_list") << "*.lnk;*.tmp" << false << false;
        QTest::newRow("star_dot_star") << "*.*" << false << true;
        QTest::newRow("star_dot_star_and_more") << "*.*x" << false << true;
        QTest::newRow("plain") << "*.bak" << false << false;
    }

    // Clears the field, then types one key at a time so the check runs on every edit. For "*.*x"
    // the field passes through "*.*" and then "*.*x", yet exactly one caution is expected.
    void specificationBoxes() {
        QFETCH(bool, shortcutBox);
        QFETCH(bool, caution);
        QFETCH(QString, typed);
        Desk desk;
        auto w = desk.wizard(true, std::nullopt);
        walkTo(*w, 1);
        auto* edit = child<QLineEdit>(*w, "EditFile");
        edit->clear();
        QTest::keyClicks(edit, typed);
        QCOMPARE(!child<QCheckBox>(*w, "LnkCB")->isHidden(), shortcutBox);
        QCOMPARE(desk.dialogs.warnings, caution ? QStringList{kCaution} : QStringList{});
    }

    // The caution comes only from typing: loading a stored "*.*" shows the text and warns about
    // nothing.
    void loadingAStarDotStarEntryGivesNoCaution() {
        Desk desk;
        CleanupEntry all = kOther;
        all.Spec = QStringLiteral("*.*");
        desk.model->setEntries({all});
        auto w = desk.wizard(false, 0);
        walkTo(*w, 1);
        QCOMPARE(child<QLineEdit>(*w, "EditFile")->text(), QStringLiteral("*.*"));
        QVERIFY(desk.dialogs.warnings.isEmpty());
    }

    // Types a specification and then clears it, so the field is empty through an edit; Finish then
    // stores "*.tmp".
    void emptySpecificationIsWrittenAsTmp() {
        Desk desk;
        auto w = desk.wizard(true, std::nullopt);
        walkTo(*w, 1);
        QTest::keyClicks(child<QLineEdit>(*w, "EditFile"), QStringLiteral("*.lnk"));
        child<QLineEdit>(*w, "EditFile")->clear();
        finish(*w);
        QCOMPARE(desk.model->entries().value(0).Spec, QStringLiteral("*.tmp"));
    }

    // Each row gives the text typed on step 2, the text shown after Next to step 3, and the text
    // stored at Finish.
    void locationLongForm_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("atStep3");
        QTest::addColumn<QString>("stored");
        // Components that exist take the disk's case. A missing component ("gone") or a short name
        // ("progra~1") is kept as typed, and a trailing backslash is dropped.
        QTest::newRow("other_letter_case") << "c:\\program files\\COMMON\\" << "C:\\Program Files\\Common"
                                           << "C:\\Program Files\\Common";
        QTest::newRow("missing_component") << "c:\\program files\\gone" << "C:\\Program Files\\gone"
                                           << "C:\\Program Files\\gone";
        QTest::newRow("short_name") << "c:\\progra~1" << "C:\\progra~1" << "C:\\progra~1";
        // "C:" becomes the root "C:\" and an empty field becomes "\". "Windows" stays bare on step
        // 3 and gains its leading backslash only at Finish.
        QTest::newRow("bare_drive") << "C:" << "C:\\" << "C:\\";
        QTest::newRow("empty") << "" << "\\" << "\\";
        QTest::newRow("network") << "\\\\server\\share" << "\\\\server\\share" << "\\\\server\\share";
        QTest::newRow("all_drives") << "\\Windows" << "\\Windows" << "\\Windows";
        QTest::newRow("bare_name") << "Windows" << "Windows" << "\\Windows";
    }

    void locationLongForm() {
        QFETCH(QString, typed);
        QFETCH(QString, atStep3);
        QFETCH(QString, stored);
        Desk desk;
        auto w = desk.wizard(true, std::nullopt);
        walkTo(*w, 2);
        auto* edit = child<QLineEdit>(*w, "EditLoc");
        edit->setText(typed);
        click(*w, "NextBtn");
        QCOMPARE(edit->text(), atStep3);
        finish(*w);
        QCOMPARE(edit->text(), stored);
        QCOMPARE(desk.model->entries().value(0).Path, stored);
    }

    // Combo indices 0 to 4 are =, >, >=, < and <=, and 5 is no condition. One-character operators
    // are followed by a space and two-character ones are not: "> 7 Days" beside ">=30 Days".
    void conditionsRoundTrip_data() {
        QTest::addColumn<int>("ageIndex");
        QTest::addColumn<int>("days");
        QTest::addColumn<int>("sizeIndex");
        QTest::addColumn<int>("amount");
        QTest::addColumn<QString>("unit");
        QTest::addColumn<QString>("age");
        QTest::addColumn<QString>("size");
        QTest::newRow("equal_bytes") << 0 << 0 << 0 << 0 << "Bytes" << "= 0 Days" << "= 0 Bytes";
        QTest::newRow("greater_kbytes") << 1 << 7 << 1 << 1024 << "KBytes" << "> 7 Days" << "> 1,024 KBytes";
        QTest::newRow("greater_or_equal") << 2 << 30 << 2 << 1000000 << "Bytes" << ">=30 Days" << ">=1,000,000 Bytes";
        QTest::newRow("less") << 3 << 365 << 3 << 5 << "KBytes" << "< 365 Days" << "< 5 KBytes";
        QTest::newRow("less_or_equal_largest")
            << 4 << 2147483647 << 4 << 2147483647 << "Bytes" << "<=2147483647 Days" << "<=2,147,483,647 Bytes";
        QTest::newRow("none") << 5 << 0 << 5 << 0 << "Bytes" << "  " << "  ";
    }

    void conditionsRoundTrip() {
        QFETCH(QString, age);
        QFETCH(QString, size);
        QFETCH(int, ageIndex);
        QFETCH(int, days);
        QFETCH(int, sizeIndex);
        QFETCH(int, amount);
        QFETCH(QString, unit);
        Desk desk;
        auto w = desk.wizard(true, std::nullopt);
        walkTo(*w, 3);
        child<QComboBox>(*w, "CBAge")->setCurrentIndex(ageIndex);
        child<QComboBox>(*w, "CBSize")->setCurrentIndex(sizeIndex);
        // Choosing no condition hides the number box together with its Days label or its unit box.
        QCOMPARE(child<NumberBox>(*w, "EditAge")->isHidden(), ageIndex == 5);
        QCOMPARE(child<QLabel>(*w, "DaysLabel")->isHidden(), ageIndex == 5);
        QCOMPARE(child<NumberBox>(*w, "EditSize")->isHidden(), sizeIndex == 5);
        QCOMPARE(child<QComboBox>(*w, "CBByte")->isHidden(), sizeIndex == 5);
        child<NumberBox>(*w, "EditAge")->setValue(days);
        child<NumberBox>(*w, "EditSize")->setValue(amount);
        child<QComboBox>(*w, "CBByte")->setCurrentText(unit);
        saveScreenshot(*w, QStringLiteral("conditions_%1").arg(QLatin1String(QTest::currentDataTag())));
        finish(*w);
        const CleanupEntry written = desk.model->entries().value(0);
        QCOMPARE(written.Age, age);
        QCOMPARE(written.Size, size);

        // Reopening the written entry must restore every control. Finishing without changes must
        // then write the same texts again.
        auto again = desk.wizard(false, 0);
        walkTo(*again, 3);
        QCOMPARE(child<QComboBox>(*again, "CBAge")->currentIndex(), ageIndex);
        QCOMPARE(child<QComboBox>(*again, "CBSize")->currentIndex(), sizeIndex);
        if (ageIndex != 5)
            QCOMPARE(child<NumberBox>(*again, "EditAge")->value(), days);
        if (sizeIndex != 5) {
            QCOMPARE(child<NumberBox>(*again, "EditSize")->value(), amount);
            QCOMPARE(child<QComboBox>(*again, "CBByte")->currentText(), unit);
        }
        finish(*again);
        QCOMPARE(desk.model->entries(), QList<CleanupEntry>{written});
    }

    // Negative input, letters and an empty field all read as 0. Typing "99999999999" one key at a
    // time stops at nine nines: a tenth digit would give 9,999,999,999, above 2,147,483,647, so
    // that key and the next are refused.
    void numberBoxesTakeNoNegativeAndReadTextAsZero_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("age");
        QTest::newRow("negative") << "-5" << "> 0 Days";
        QTest::newRow("letters") << "abc" << "> 0 Days";
        QTest::newRow("empty") << "" << "> 0 Days";
        QTest::newRow("number") << "42" << "> 42 Days";
        QTest::newRow("beyond_32_bits_refused") << "99999999999" << "> 999999999 Days";
    }

    void numberBoxesTakeNoNegativeAndReadTextAsZero() {
        QFETCH(QString, typed);
        QFETCH(QString, age);
        Desk desk;
        auto w = desk.wizard(true, std::nullopt);
        walkTo(*w, 3);
        // Index 1 is "Greater than", so the stored age reads "> N Days".
        child<QComboBox>(*w, "CBAge")->setCurrentIndex(1);
        auto* box = child<NumberBox>(*w, "EditAge");
        // Starts from 7, then selects all and deletes it, so the typed keys replace the value
        // rather than append to it.
        box->setValue(7);
        box->setFocus();
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Delete);
        QTest::keyClicks(box, typed);
        QVERIFY(box->number() >= 0);
        finish(*w);
        QCOMPARE(desk.model->entries().value(0).Age, age);
    }

    void rowIconsShowTheLocationsKind() {
        // A small icon theme of our own, so the names the rows ask for can be seen.
        QTemporaryDir themes;
        const QString folder = themes.filePath(QStringLiteral("probe/scalable"));
        QDir().mkpath(folder);
        QFile index(themes.filePath(QStringLiteral("probe/index.theme")));
        QVERIFY(index.open(QIODevice::WriteOnly));
        index.write("[Icon Theme]\nName=probe\nDirectories=scalable\n\n[scalable]\nSize=16\nType=Scalable\n"
                    "MinSize=8\nMaxSize=512\n");
        index.close();
        const QStringList names{"folder", "drive-harddisk", "drive-removable-media", "folder-remote"};
        for (const QString& name : names) {
            QFile icon(folder + "/" + name + ".svg");
            QVERIFY(icon.open(QIODevice::WriteOnly));
            icon.write("<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"16\" height=\"16\"/>");
        }
        // The global theme settings are saved here and restored at the end, so later slots see
        // them unchanged.
        const QStringList oldPaths = QIcon::themeSearchPaths();
        const QString oldTheme = QIcon::themeName();
        QIcon::setThemeSearchPaths({themes.path()});
        QIcon::setThemeName(QStringLiteral("probe"));
        {
            Desk desk;
            // Feeds the icon provider each root's drive type from the desk's file system, so C:
            // reads as fixed and D: as removable.
            desk.icons.setDriveTypes([&desk](const QString& root) { return desk.files->driveType(root); });
            // Expected icons: "C:\" is a fixed drive, "d:" is removable, "C:\Windows" is a folder
            // and the share is remote. The unmapped "E:\" and the driveless "\Temp" both fall back
            // to folder.
            const QStringList locations{"C:\\", "d:", "C:\\Windows", "\\\\server\\share", "E:\\", "\\Temp"};
            QList<CleanupEntry> entries;
            for (const QString& location : locations)
                entries.append({location, "*.tmp", " ", " ", "Yes", " ", "Recycle", "None"});
            desk.model->setEntries(entries);
            QStringList shown;
            for (int row = 0; row < entries.size(); ++row)
                shown << desk.model->rowIcon(row).name();
            QCOMPARE(shown, (QStringList{"drive-harddisk", "drive-removable-media", "folder", "folder-remote", "folder",
                                         "folder"}));
        }
        QIcon::setThemeName(oldTheme);
        QIcon::setThemeSearchPaths(oldPaths);
    }

    void browseButtonsGiveWindowsPaths() {
        Desk desk;
        // The file lies under both C: and D:, yet the location must read "D:\dir", not
        // "C:\media\stick\dir", so the deeper drive root is used.
        desk.dialogs.file = desk.tree.path() + QStringLiteral("/media/stick/dir/a.txt");
        desk.dialogs.folder = desk.tree.path() + QStringLiteral("/Program Files");
        auto w = desk.wizard(true, std::nullopt);
        walkTo(*w, 1);
        QTest::mouseClick(child<QToolButton>(*w, "ExplorerButton1"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(*w, "EditLoc")->text(), QStringLiteral("D:\\dir"));
        QCOMPARE(child<QLineEdit>(*w, "EditFile")->text(), QStringLiteral("a.txt"));
        // A file at a drive's root gives the root with its backslash.
        desk.dialogs.file = desk.tree.path() + QStringLiteral("/media/stick/b.tmp");
        QTest::mouseClick(child<QToolButton>(*w, "ExplorerButton1"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(*w, "EditLoc")->text(), QStringLiteral("D:\\"));
        walkTo(*w, 2);
        QTest::mouseClick(child<QToolButton>(*w, "ExplorerButton2"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(*w, "EditLoc")->text(), QStringLiteral("C:\\Program Files"));
        // Each chooser starts where the location box points.
        QCOMPARE(desk.dialogs.startFolders,
                 (QStringList{desk.tree.path(), desk.tree.path() + "/media/stick/dir",
                              desk.tree.path() + "/media/stick"}));
        // A choice outside every drive is reported and changes nothing.
        desk.dialogs.folder = QStringLiteral("/proc/no-drive");
        QTest::mouseClick(child<QToolButton>(*w, "ExplorerButton2"), Qt::LeftButton);
        QCOMPARE(child<QLineEdit>(*w, "EditLoc")->text(), QStringLiteral("C:\\Program Files"));
        QCOMPARE(desk.dialogs.warnings.size(), 1);
    }
};


// QTEST_MAIN makes the application and runs the slots. The moc include is needed because the
// Q_OBJECT class is defined in this .cpp.
QTEST_MAIN(EntryWizardTest)
#include "entry_wizard_test.moc"
