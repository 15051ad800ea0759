/*
 * Drives the main window TForm1 end to end through the WindowMachine fixture. Each test builds a
 * fresh Machine, which supplies a settings store, a registry, a file tree and prompts that record
 * questions, choices and errors, and which creates windows with given command-line arguments.
 * Tests seed stored entries and files, show the window, and press buttons, menu actions and keys
 * found by object name. They then check the views, the status panels, the files on disk, the
 * stored settings and the run log. Start-up runs are awaited through MyGlobals.Activated, because
 * the window may hide itself before it is ever exposed. Small event filters and a polling driver
 * act inside the modal or nested event loops that the window's own calls enter.
 */
#include "scrubline/ui/progress_window.h"
#include "scrubline/search/result_list.h"
#include "scrubline/ui/enh_list_view.h"
#include "scrubline/ui/entry_wizard.h"
#include "scrubline/ui/file_label.h"
#include "scrubline/ui/help_window.h"
#include "scrubline/ui/left_out_window.h"
#include "scrubline/ui/setup_table_model.h"
#include "scrubline/ui/status_panel.h"
#include "scrubline/ui/updater_hand_off.h"
#include "support/permission_checks_on.h"
#include "ui/child_control.h"
#include "ui/window_machine.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMap>
#include <QMenu>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QSplitter>
#include <QStandardPaths>
#include <QStyle>
#include <QTemporaryDir>
#include <QTextBrowser>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeView>
#include <QWhatsThisClickedEvent>

#include <algorithm>
#include <functional>
#include <memory>
#include <sys/stat.h>

using namespace scrubline;

namespace {

// The machine with the helpers these tests add to it.
struct Machine : WindowMachine {
    // The stored entries the next window loads.
    void storeEntries(const QList<CleanupEntry>& entries) {
        // Loads the whole settings and replaces only the entry list, so the other stored values
        // (bounds, counts, flags) stay as the store holds them.
        SettingsModel settings = store->LoadSettings();
        settings.Entries = entries;
        store->SaveSettings(settings);
    }

    // Creates the parent folders first. A failing QVERIFY returns only from this helper, so the
    // failure is recorded but the calling test goes on.
    void writeFile(const QString& relative, const QByteArray& content = "x") {
        const QString path = tree.filePath(relative);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
};

// Presses Escape in the progress window as soon as it shows, from the event loop the run keeps turning.
class EscapeWhenShown final : public QObject {
public:
    // Installed on the progress window before the run starts, so it sees the window's first Show
    // event.
    explicit EscapeWhenShown(QWidget* window) : m_window(window) { window->installEventFilter(this); }
    bool eventFilter(QObject*, QEvent* event) override {
        // The key is posted with a zero-delay timer, not sent from inside the Show event, so it
        // arrives once showing has finished and the run's event loop turns. Returning false lets
        // Show itself through unchanged.
        if (event->type() == QEvent::Show)
            QTimer::singleShot(0, m_window, [this] { QTest::keyClick(m_window, Qt::Key_Escape); });
        return false;
    }

private:
    QWidget* m_window;
};

// Keeps a window from learning that it became active, as a desktop that withholds the focus would.
class ActivationWithheld final : public QObject {
public:
    explicit ActivationWithheld(QWidget* window) { window->installEventFilter(this); }
    // Returns true only for WindowActivate, so that event is swallowed; every other event passes
    // through.
    bool eventFilter(QObject*, QEvent* event) override { return event->type() == QEvent::WindowActivate; }
};

// QVERIFY here returns from this helper only; the processEvents afterwards lets posted layout and
// status updates settle before the caller checks them.
void showAndWait(TForm1& w) {
    w.show();
    QVERIFY(QTest::qWaitForWindowExposed(&w));
    QCoreApplication::processEvents();
}

// Shows the window and makes it the active one, for tests that type into it; false when it does not get
// active.
bool showActive(TForm1& w) {
    showAndWait(w);
    // activateWindow only asks for activation; qWaitForWindowActive reports whether it was
    // granted, and the callers QVERIFY that result.
    w.activateWindow();
    return QTest::qWaitForWindowActive(&w);
}

// In the checks below, panel 0 carries hints and left-out notices, and panel 1 carries Ready,
// selection counts and the end of a run.
QString panel(const TForm1& w, int n) { return w.statusText(n); }

ResultItem row(const QString& name, const QString& size, const QString& date = QStringLiteral("06/02/98"),
               const QString& time = QStringLiteral("10:00 AM"), const QString& location = QStringLiteral("C:\\T\\"),
               const QString& action = QStringLiteral("Delete")) {
    // The row keeps the numbers its texts show in the machine's locale ("MM/dd/yy", ",").
    ResultItem r;
    r.Name = name;
    // An action text that actionOf maps to FoundAction::Other is kept as the folder's own action
    // text; a known action leaves that text empty.
    const FoundAction kind = ResultItem::actionOf(action);
    r.folder = FoundFolder::root(location, QString(), kind == FoundAction::Other ? action : QString());
    // Thousands separators are stripped before parsing: "1,000" gives 1000 and "14,816" gives
    // 14816.
    r.size = QString(size).remove(QLatin1Char(',')).toLongLong();
    // Parsed with the same formats the texts use, e.g. "12/02/97" and "11:00 AM", and stored as
    // seconds since the epoch.
    r.modified = QDateTime(QDate::fromString(date, QStringLiteral("MM/dd/yy")),
                           QTime::fromString(time, QStringLiteral("hh:mm AP")))
                     .toSecsSinceEpoch();
    r.action = kind;
    return r;
}

QStringList names(const ResultList& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.at(i).Name;
    return out;
}

void clickHeader(TEnhListView* list, int column) {
    QHeaderView* header = list->reportView()->header();
    // Aims at the middle of the section in header viewport coordinates, so the click lands on that
    // column whatever the widths and the scroll position.
    const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
    QTest::mouseClick(header->viewport(), Qt::LeftButton, Qt::NoModifier, at);
}

void selectRows(TEnhListView* list, const QList<int>& rows) {
    // Selects whole rows through the selection model, with no mouse events, so nothing that reacts
    // to a release runs. This is why tests call UpdateEntryButtons or UpdateResultButtons
    // themselves afterwards.
    for (int r : rows)
        list->selectionModel()->select(list->model().index(r, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
}

// Finishes the entry wizard once it shows modally: remembers its heading and types the file pattern "*.new".
class WizardDriver final : public QObject {
public:
    // The first poll is queued, so it runs once the wizard's modal loop turns the event loop.
    WizardDriver() { QTimer::singleShot(0, this, &WizardDriver::poll); }
    bool seen = false;
    QString heading;

private:
    void poll() {
        auto* wizard = qobject_cast<TForm2*>(QApplication::activeModalWidget());
        if (!wizard) {
            // Retries every 10 ms up to 300 times, about three seconds, then stops and leaves seen
            // false for the test to report.
            if (++m_tries < 300)
                QTimer::singleShot(10, this, &WizardDriver::poll);
            return;
        }
        seen = true;
        heading = wizard->findChild<QLabel*>(QStringLiteral("AddCopyLabel"))->text();
        wizard->findChild<QLineEdit*>(QStringLiteral("EditFile"))->setText(QStringLiteral("*.new"));
        auto* next = wizard->findChild<QPushButton*>(QStringLiteral("NextBtn"));
        // Seven presses of Next carry the wizard past its last page and finish it; the entry tests
        // check the entry it wrote.
        for (int step = 0; step < 7; ++step)
            QTest::mouseClick(next, Qt::LeftButton);
    }
    int m_tries = 0;
};

QString checkedArrangeItem(const TForm1& w) {
    // Returns the first checked arrange action in this order, or an empty string when none is
    // checked.
    for (const char* name : {"Name1", "byExtension1", "byLocation1", "bySize1", "byDate1", "byTime1"}) {
        if (child<QAction>(w, name)->isChecked())
            return QString::fromLatin1(name);
    }
    return QString();
}

void saveScreenshot(QWidget& w, const QString& mode) {
    // Layouts settle from posted events; the picture shows the window as the user would see it.
    QCoreApplication::processEvents();
    // SCREENSHOT_DIR comes from the build as a string literal and is joined to the file name at
    // compile time.
    QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
    QVERIFY(w.grab().save(QStringLiteral(SCREENSHOT_DIR "/main_window_%1.png").arg(mode)));
}

}  // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Every test uses QStandardPaths' test locations.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void firstStartShowsDefaults() {
        Machine m;
        auto w = m.window();
        showAndWait(*w);
        QCOMPARE(w->windowTitle(), QStringLiteral("Scrubline"));
        // The stored bounds are the outer frame's, as the window manager draws it.
        QVERIFY(w->frameGeometry() != w->geometry());
        QCOMPARE(w->frameGeometry(), QRect(50, 50, 549, 300));
        QCOMPARE(w->listView()->viewStyle(), ViewStyle::Report);
        QVERIFY(child<QToolButton>(*w, "EBDetails")->isChecked());
        QVERIFY(child<QAction>(*w, "Details1")->isChecked());
        QCOMPARE(w->setupModel().entries().size(), 3);
        QCOMPARE(w->setupModel().entries().first().Path, QStringLiteral("C:\\Windows"));
        QCOMPARE(w->setupModel().cellText(2, 1), QStringLiteral("mscreate.dir"));
        QCOMPARE(panel(*w, 1), QStringLiteral("Ready"));
        QVERIFY(w->listView()->isVisible());
        QVERIFY(!w->setupView()->isVisible());
        // EBAdd stays disabled while the setup list is hidden; setupToggleAndSplitView checks that
        // it turns enabled once setup is on.
        QVERIFY(!child<QToolButton>(*w, "EBAdd")->isEnabled());
        QVERIFY(child<QToolButton>(*w, "EBConfirm")->isVisible());
        QVERIFY(!child<QToolButton>(*w, "EBNotConfirm")->isVisible());
        QCOMPARE(w->listView()->columnWidth(1), 40);
        QCOMPARE(w->listView()->reportView()->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Ext"));
        // A null pixmap at 25x25 would mean the setup icon did not load.
        QVERIFY(!child<QToolButton>(*w, "EBSetup")->icon().pixmap(QSize(25, 25)).isNull());
        saveScreenshot(*w, QStringLiteral("view"));
    }

    // A user hive someone else may have written steers nothing: the window says so once it is filled, shows
    // the default entries, and at closing says the settings were not saved; the hive stays as it was.
    void refusedSettingsLeaveTheWindowOnDefaults_data() {
        QTest::addColumn<bool>("link");
        QTest::newRow("hive writable by its group") << false;
        QTest::newRow("hive is a link") << true;
    }

    void refusedSettingsLeaveTheWindowOnDefaults() {
        QFETCH(bool, link);
        Machine m;
        // A single stored entry, so a window that read the hive would show one row instead of the
        // three defaults it must show.
        m.storeEntries({CleanupEntry{}});
        const QString hive = m.config.filePath(QStringLiteral("winreg/HKEY_CURRENT_USER.reg"));
        if (link) {
            // The real hive moves aside and a symlink takes its name, so the hive path resolves to
            // an ordinary file.
            const QString planted = m.config.filePath(QStringLiteral("planted.reg"));
            QVERIFY(QFile::rename(hive, planted));
            QVERIFY(QFile::link(planted, hive));
        } else {
            // Mode 0620 lets the group write the hive.
            QCOMPARE(::chmod(QFile::encodeName(hive).constData(), 0620), 0);
        }
        QFile before(hive);
        QVERIFY(before.open(QIODevice::ReadOnly));
        // The hive's bytes before any window runs; after the close it must hold exactly these.
        const QByteArray stored = before.readAll();
        {
            // The window lives only in this scope; the second error, raised when it closes, is
            // checked after it is gone.
            auto w = m.window({});
            showAndWait(*w);
            QCOMPARE(w->setupModel().entries().size(), 3);
            QCOMPARE(m.prompts.errors.size(), 1);
            QVERIFY2(m.prompts.errors.first().contains(hive + QStringLiteral(" is not used")),
                     qPrintable(m.prompts.errors.first()));
            w->close();
        }
        // One error once the window is filled and one at closing, both naming the hive path.
        QCOMPARE(m.prompts.errors.size(), 2);
        QVERIFY2(m.prompts.errors.last().contains(hive + QStringLiteral(" is not used")),
                 qPrintable(m.prompts.errors.last()));
        QFile after(hive);
        QVERIFY(after.open(QIODevice::ReadOnly));
        QCOMPARE(after.readAll(), stored);
        // The link is still a link and the hive still holds its old bytes, so closing neither
        // wrote through the link nor replaced it.
        QCOMPARE(QFileInfo(hive).isSymLink(), link);
    }

    // Damaged settings are replaced by the defaults only after they are kept aside, and the window says so:
    // in a box once it is filled, or, in a start-up run, which no box may stop, in the run's log. Settings
    // that cannot be read at all are told of the same way.
    void settingsTroubleIsReported_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("unreadable");
        QTest::addColumn<QString>("told");
        QTest::newRow("damaged count, window") << QStringList{} << false << QStringLiteral(".damaged-");
        QTest::newRow("damaged count, start-up run") << QStringList{"-a"} << false << QStringLiteral(".damaged-");
        QTest::newRow("unreadable, start-up run")
            << QStringList{"-a"} << true << QStringLiteral("Cannot read the registry file");
    }

    void settingsTroubleIsReported() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, unreadable);
        QFETCH(QString, told);
        Machine m;
        {
            // A non-numeric Count under the Files key makes the stored settings damaged; the
            // ".damaged-" rows expect the window to report them kept aside.
            auto session = m.registry.open(common::RegistryRoot::CurrentUser);
            session->writeText(SettingsStore::programKey() + QStringLiteral("\\Files"), QStringLiteral("Count"),
                               QStringLiteral("x"));
            session->commit();
        }
        const QByteArray hive = QFile::encodeName(m.config.filePath(QStringLiteral("winreg/HKEY_CURRENT_USER.reg")));
        // Mode 0 clears every permission bit, so the hive cannot be opened for reading.
        if (unreadable)
            QCOMPARE(::chmod(hive.constData(), 0), 0);
        {
            PermissionChecksOn checks;
            // Within the PermissionChecksOn scope a mode-0 file should not open. If it still does,
            // the mode is restored and the test skips, since the row would prove nothing.
            if (unreadable && QFile(QFile::decodeName(hive)).open(QIODevice::ReadOnly)) {
                ::chmod(hive.constData(), 0600);
                QSKIP("permission bits do not apply here");
            }
            auto w = m.window(arguments);
            // Only the window row takes this branch: one box, the defaults in place, and no log
            // check.
            if (arguments.isEmpty()) {
                showAndWait(*w);
                QCOMPARE(w->setupModel().entries().size(), 3);
                QCOMPARE(m.prompts.errors.size(), 1);
                QVERIFY2(m.prompts.errors.first().contains(told), qPrintable(m.prompts.errors.first()));
                return;
            }
            // A start-up run may hide the window before it is exposed, so the test waits on
            // Activated rather than exposure and expects the window hidden at the end.
            w->show();
            QTRY_VERIFY(w->MyGlobals.Activated);
            QCoreApplication::processEvents();
            QVERIFY(!w->isVisible());
        }
        ::chmod(hive.constData(), 0600);
        // A start-up run shows no boxes: the prompts record nothing, and the report must be in
        // last-run.log instead.
        QVERIFY2(m.prompts.errors.isEmpty(), qPrintable(m.prompts.errors.join(QLatin1Char('\n'))));
        QFile log(m.state.filePath(QStringLiteral("scrubline/last-run.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        QVERIFY2(logged.contains(told), qPrintable(logged));
    }

    // The errors met before a start-up run belong to that run's log; a run the user starts after declining
    // writes a log of its own.
    void startupErrorsStayInTheirRunsLog() {
        Machine m;
        {
            auto session = m.registry.open(common::RegistryRoot::CurrentUser);
            session->writeText(SettingsStore::programKey() + QStringLiteral("\\Files"), QStringLiteral("Count"),
                               QStringLiteral("x"));
            session->commit();
        }
        m.writeFile(QStringLiteral("Windows/a.tmp"));
        // The user declines the start-up run's question, so the run ends Aborted after its log was
        // written.
        m.prompts.answer = false;
        auto w = m.window({QStringLiteral("-a")});
        w->show();
        QTRY_VERIFY(w->MyGlobals.Activated);
        QCoreApplication::processEvents();
        QVERIFY(w->MyGlobals.Run.Aborted);
        auto logged = [&m] {
            QFile log(m.state.filePath(QStringLiteral("scrubline/last-run.log")));
            return log.open(QIODevice::ReadOnly) ? QString::fromUtf8(log.readAll()) : QString();
        };
        // The damaged-settings notice from before the run belongs to that run's log.
        QVERIFY2(logged().contains(QStringLiteral(".damaged-")), qPrintable(logged()));

        // A manual run started afterwards writes last-run.log anew, and the start-up notice must
        // not be carried into it.
        child<QToolButton>(*w, "EBStart")->click();
        QVERIFY2(!logged().contains(QStringLiteral(".damaged-")), qPrintable(logged()));
    }

    void defaultColumnsHoldTheirTexts_data() {
        QTest::addColumn<QString>("list");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("text");
        QTest::newRow("result Ext") << QStringLiteral("ListView") << 1 << QStringLiteral(".html");
        QTest::newRow("result Size") << QStringLiteral("ListView") << 3 << QStringLiteral("99,999,999");
        QTest::newRow("result Date") << QStringLiteral("ListView") << 4 << QStringLiteral("12/28/98");
        QTest::newRow("result Time") << QStringLiteral("ListView") << 5 << QStringLiteral("12:58 PM");
        QTest::newRow("result Action") << QStringLiteral("ListView") << 6 << QStringLiteral("Recycle");
        QTest::newRow("entry spec") << QStringLiteral("LVSetup") << 1 << QStringLiteral("mscreate.dir");
        QTest::newRow("entry age") << QStringLiteral("LVSetup") << 2 << QStringLiteral(">=30 Days");
        QTest::newRow("entry action") << QStringLiteral("LVSetup") << 6 << QStringLiteral("Archive");
        QTest::newRow("archive time") << QStringLiteral("ZipView") << 5 << QStringLiteral("12:58 PM");
    }

    // The widths a list starts with hold the texts its rows carry, without eliding them.
    void defaultColumnsHoldTheirTexts() {
        QFETCH(QString, list);
        QFETCH(int, column);
        QFETCH(QString, text);
        Machine m;
        auto w = m.window();
        showAndWait(*w);
        // Found by object name: ListView holds results, LVSetup entries, ZipView archives.
        auto* view = child<TEnhListView>(*w, list.toLatin1().constData());
        QTreeView* report = view->reportView();
        // A margin on each side of the focus frame's horizontal margin plus one; with a margin of
        // 2 this adds 6 pixels to the text's advance.
        const int margins = 2 * (report->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, report) + 1);
        const int needed = report->fontMetrics().horizontalAdvance(text) + margins;
        QVERIFY2(needed <= view->columnWidth(column),
                 qPrintable(QStringLiteral("%1 needs %2 pixels of %3").arg(text).arg(needed).arg(view->columnWidth(column))));
    }

    void toolbarHintsGoToTooltipAndStatusPanel() {
        Machine m;
        auto w = m.window();
        showAndWait(*w);
        auto* start = child<QToolButton>(*w, "EBStart");
        QCOMPARE(start->toolTip(), QStringLiteral("Execute Cleanup"));
        // A QStatusTipEvent carrying the button's status tip is what hovering delivers; the window
        // must route it to panel 0.
        QStatusTipEvent tip(start->statusTip());
        QCoreApplication::sendEvent(start, &tip);
        QCOMPARE(panel(*w, 0), QStringLiteral("Execute cleanup process"));
        // Frame width minus client width; resizing the client to 600 minus this makes the outer
        // frame exactly 600.
        const int frame = w->frameGeometry().width() - w->width();
        w->resize(600 - frame, 300);
        QCOMPARE(w->frameGeometry().width(), 600);
        QCOMPARE(child<QLabel>(*w, "StatusPanel0")->width(), 400);
    }

    // The two status panels fit side by side at every width the window takes; a text longer than its
    // panel is cut with "..." and shown whole as a tooltip.
    void statusPanelsFitTheWindow() {
        Machine m;
        auto w = m.window();
        showAndWait(*w);
        const auto* left = child<QLabel>(*w, "StatusPanel0");
        const auto* right = child<QLabel>(*w, "StatusPanel1");
        const auto* bar = child<QWidget>(*w, "StatusBar");
        const int frame = w->frameGeometry().width() - w->width();
        for (int width : {w->minimumSizeHint().width(), 549, 600, 800, 1400}) {
            // Widths run from the smallest the window allows up to 1400; qMax keeps each resize
            // from going under the minimum size hint.
            w->resize(qMax(width - frame, w->minimumSizeHint().width()), 300);
            QCoreApplication::processEvents();
            const QString at = QStringLiteral("at %1 pixels").arg(w->frameGeometry().width());
            QVERIFY2(left->geometry().right() < right->geometry().left(), qPrintable(at));
            QVERIFY2(right->geometry().right() < bar->width(), qPrintable(at));
            QVERIFY2(right->width() >= 100, qPrintable(at));
            QVERIFY2(right->width() <= 200, qPrintable(at));
        }
        w->resize(549 - frame, 300);
        QCoreApplication::processEvents();
        const QString longText = QStringLiteral("1,234 files and 56 folders could not be read (permission denied); "
                                                "some files could not be disposed of; 3 errors (View > Left Out)");
        w->setStatusText(0, longText);
        // statusText returns the full text even while the label shows it cut.
        QCOMPARE(w->statusText(0), longText);
        QVERIFY(static_cast<const StatusPanel*>(left)->isElided());
        w->setStatusText(0, QStringLiteral("Ready"));
        QVERIFY(!static_cast<const StatusPanel*>(left)->isElided());
        saveScreenshot(*w, QStringLiteral("status_bar"));
    }

    // Width, Height, Left and Top are the outer frame's both ways: a window reopens exactly as it closed.
    void storedBoundsAreTheOuterFrame() {
        Machine m;
        SettingsModel settings = m.store->LoadSettings();
        settings.Left = 80;
        settings.Top = 60;
        settings.Width = 700;
        settings.Height = 400;
        m.store->SaveSettings(settings);
        {
            auto w = m.window();
            showAndWait(*w);
            QCOMPARE(w->frameGeometry(), QRect(80, 60, 700, 400));
            QCOMPARE(child<QLabel>(*w, "StatusPanel0")->width(), 466);
            w->close();
        }
        const SettingsModel saved = m.store->LoadSettings();
        // Closing writes the bounds back, and reading them from the store proves the round trip.
        QCOMPARE(QRect(saved.Left, saved.Top, saved.Width, saved.Height), QRect(80, 60, 700, 400));
    }

    void setupToggleAndSplitView() {
        Machine m;
        auto w = m.window();
        showAndWait(*w);
        auto* setup = child<QToolButton>(*w, "EBSetup");
        auto* split = child<QToolButton>(*w, "EBSplit");
        auto* setupItem = child<QAction>(*w, "Setup2");

        // The toolbar button and the Setup2 action stay in step: either one toggles, and the other
        // shows the same checked state.
        QTest::mouseClick(setup, Qt::LeftButton);
        QVERIFY(w->setupView()->isVisible());
        QVERIFY(!w->listView()->isVisible());
        QVERIFY(setupItem->isChecked());
        QVERIFY(child<QToolButton>(*w, "EBAdd")->isEnabled());
        saveScreenshot(*w, QStringLiteral("setup"));

        setupItem->trigger();
        QVERIFY(!setup->isChecked());
        QVERIFY(w->listView()->isVisible());
        QVERIFY(!w->setupView()->isVisible());

        // Split view shows both lists and disables both Setup controls until it is switched off
        // again.
        QTest::mouseClick(split, Qt::LeftButton);
        QVERIFY(w->setupView()->isVisible());
        QVERIFY(w->listView()->isVisible());
        QVERIFY(!setup->isEnabled());
        QVERIFY(!setupItem->isEnabled());
        QVERIFY(child<QAction>(*w, "SplitView1")->isChecked());
        QCOMPARE(w->listView()->height(), 116);
        saveScreenshot(*w, QStringLiteral("split"));

        child<QAction>(*w, "SplitView1")->trigger();
        QVERIFY(!split->isChecked());
        QVERIFY(setup->isEnabled());
        QVERIFY(w->listView()->isVisible());
        QVERIFY(!w->setupView()->isVisible());
    }

    void splitViewSurvivesRestart() {
        Machine m;
        {
            auto w = m.window();
            showAndWait(*w);
            QTest::mouseClick(child<QToolButton>(*w, "EBSplit"), Qt::LeftButton);
            auto* splitter = child<QSplitter>(*w, "Splitter1");
            // Leaves 90 pixels for the second pane. setSizes does not emit splitterMoved, so
            // Splitter1Moved is called by hand to record SplitLoc.
            const int total = splitter->sizes().at(0) + splitter->sizes().at(1);
            splitter->setSizes({total - 90, 90});
            w->Splitter1Moved();
            QCOMPARE(w->MyGlobals.SplitLoc, 90);
            w->close();
        }
        auto w = m.window();
        showAndWait(*w);
        QVERIFY(child<QToolButton>(*w, "EBSplit")->isChecked());
        QVERIFY(w->setupView()->isVisible());
        // The reopened window restores split mode and gives the results list the stored 90 pixels.
        QCOMPARE(w->listView()->height(), 90);
    }

    void headerSorting_data() {
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("clicks");
        QTest::addColumn<QStringList>("expected");
        // Rows: a 1,000 bytes 12/02/97 11:00 AM; b 999 bytes 01/10/98 02:05 PM; c 12 bytes 06/02/98 09:00 AM.
        QTest::newRow("Size ascending: 1,000 and 999 compare as text")
            << 3 << 1 << QStringList{"a.tmp", "c.tmp", "b.tmp"};
        // As text "1,000" < "12" < "999", because ',' sorts before '2', giving a, c, b; a second
        // click on the same header reverses this to b, c, a.
        QTest::newRow("Size again: descending") << 3 << 2 << QStringList{"b.tmp", "c.tmp", "a.tmp"};
        // By value 12/02/97 < 01/10/98 < 06/02/98; as text "01/10/98" would come first.
        QTest::newRow("Date by value") << 4 << 1 << QStringList{"a.tmp", "b.tmp", "c.tmp"};
        // By value 09:00 AM (c) < 11:00 AM (a) < 02:05 PM (b); as text b's "02:05 PM" would lead.
        QTest::newRow("Time by value") << 5 << 1 << QStringList{"c.tmp", "a.tmp", "b.tmp"};
        // Two clicks on Name end descending: c, b, a.
        QTest::newRow("Name twice") << 0 << 2 << QStringList{"c.tmp", "b.tmp", "a.tmp"};
    }

    void headerSorting() {
        QFETCH(int, column);
        QFETCH(int, clicks);
        QFETCH(QStringList, expected);
        Machine m;
        auto w = m.window();
        showAndWait(*w);
        w->results().append({row("a.tmp", "1,000", "12/02/97", "11:00 AM"), row("b.tmp", "999", "01/10/98", "02:05 PM"),
                             row("c.tmp", "12", "06/02/98", "09:00 AM")});
        for (int i = 0; i < clicks; ++i)
            clickHeader(w->listView(), column);
        QCOMPARE(names(w->results()), expected);
        QHeaderView* header = w->listView()->reportView()->header();
        QCOMPARE(header->sortIndicatorSection(), column);
        // One click sorts ascending; a second click on the same section turns the order
        // descending.
        QCOMPARE(header->sortIndicatorOrder(), clicks == 1 ? Qt::AscendingOrder : Qt::DescendingOrder);
    }

    void arrangeMenuAndActionColumn() {
        Machine m;
        auto w = m.window();
        showAndWait(*w);
        w->results().append({row("x", "1", "06/02/98", "10:00 AM", "C:\\B\\", "Recycle"),
                             row("y", "1", "06/02/98", "10:00 AM", "C:\\A\\", "Delete"),
                             row("z", "1", "06/02/98", "10:00 AM", "C:\\C\\", "Archive")});
        // By location: C:\A holds y, C:\B holds x, C:\C holds z.
        child<QAction>(*w, "byLocation1")->trigger();
        QCOMPARE(names(w->results()), (QStringList{"y", "x", "z"}));
        QCOMPARE(checkedArrangeItem(*w), QStringLiteral("byLocation1"));
        // A click on column 2 while the list is arranged by location reverses the order to z, x,
        // y.
        clickHeader(w->listView(), 2);
        QCOMPARE(names(w->results()), (QStringList{"z", "x", "y"}));
        // Column 6 sorts by action text: Archive (z), Delete (y), Recycle (x).
        clickHeader(w->listView(), 6);
        QCOMPARE(names(w->results()), (QStringList{"z", "y", "x"}));
        QCOMPARE(checkedArrangeItem(*w), QStringLiteral("byLocation1"));
        // A sorted list sorts the rows that arrive.
        w->results().append(row("w", "1", "06/02/98", "10:00 AM", "C:\\D\\", "Ask"));
        // "Ask" falls between Archive and Delete, giving z, w, y, x.
        QCOMPARE(names(w->results()), (QStringList{"z", "w", "y", "x"}));
    }

    void sortedSetupListIsSavedInScreenOrder() {
        Machine m;
        {
            auto w = m.window();
            showAndWait(*w);
            QTest::mouseClick(child<QToolButton>(*w, "EBSetup"), Qt::LeftButton);
            // Two clicks sort specs descending: "mscreate.dir", then "*.tmp", then "*.gid", since
            // '*' sorts below letters and 't' above 'g'.
            clickHeader(w->setupView(), 1);
            clickHeader(w->setupView(), 1);
            QCOMPARE(w->setupModel().cellText(0, 1), QStringLiteral("mscreate.dir"));
            w->close();
        }
        QStringList specs;
        for (const CleanupEntry& e : m.store->LoadSettings().Entries)
            specs << e.Spec;
        // The stored order is the on-screen order, not the order the entries were loaded in.
        QCOMPARE(specs, (QStringList{"mscreate.dir", "*.tmp", "*.gid"}));
    }

    // The terminal changes the stored settings while the window is open: it adds entry *.c, counts 5
    // deletions and switches confirmation off. The window, closing, keeps what it did not change itself,
    // adds its own counts, and asks before it drops either side's entries.
    void closeKeepsWhatWasStoredMeanwhile_data() {
        QTest::addColumn<bool>("windowEdits");
        QTest::addColumn<int>("choice");
        QTest::addColumn<QStringList>("stored");
        QTest::newRow("entries unchanged in the window") << false << -1 << QStringList{"*.a", "*.b", "*.c"};
        QTest::newRow("both changed, keep the window's") << true << 0 << QStringList{"*.a", "*.d"};
        QTest::newRow("both changed, keep the stored") << true << 1 << QStringList{"*.a", "*.b", "*.c"};
        QTest::newRow("both changed, merge additions") << true << 2 << QStringList{"*.a", "*.b", "*.c", "*.d"};
        QTest::newRow("both changed, box closed") << true << -1 << QStringList{"*.a", "*.b", "*.c", "*.d"};
    }

    void closeKeepsWhatWasStoredMeanwhile() {
        QFETCH(bool, windowEdits);
        QFETCH(int, choice);
        QFETCH(QStringList, stored);
        Machine m;
        // Every field but the spec is the same, so the specs alone tell the entries apart in the
        // checks.
        auto entryFor = [](const char* spec) {
            return CleanupEntry{"C:\\junk", QString::fromLatin1(spec), " ", " ", " ", " ", "Delete", "Manual Only"};
        };
        m.storeEntries({entryFor("*.a"), entryFor("*.b")});
        // The button index the recorded box returns: 0 keeps the window's list, 1 the stored one,
        // 2 merges the additions, and -1 stands for a closed box.
        m.prompts.choice = choice;
        auto w = m.window();
        showAndWait(*w);
        // Changes the store behind the open window, so it now holds *.a, *.b and *.c, five more
        // deletions and confirmation off.
        m.store->changeSettings([&](SettingsModel& s) {
            s.Entries.append(entryFor("*.c"));
            s.Stats.DeletedCount += 5;
            s.Confirm = false;
        });
        if (windowEdits) {
            // The window drops *.b and adds *.d, so both sides differ from what was loaded; only
            // this makes closing ask.
            w->setupModel().removeRows({1});
            w->setupModel().append(entryFor("*.d"));
        }
        // Two deletions in the window plus the store's five must give 7 after the close, whichever
        // button is chosen.
        w->MyGlobals.Stats.DeletedCount += 2;
        w->close();

        const SettingsModel after = m.store->LoadSettings();
        QStringList specs;
        for (const CleanupEntry& e : after.Entries)
            specs << e.Spec;
        QCOMPARE(specs, stored);
        QCOMPARE(m.prompts.choices.size(), windowEdits ? 1 : 0);
        QCOMPARE(after.Stats.DeletedCount, 7);
        QVERIFY(!after.Confirm);
        if (windowEdits) {
            // Each button answers to Alt and a letter of its own: a letter two buttons share only moves the focus.
            const QStringList buttons = m.prompts.choices.constFirst().split(QLatin1Char('|')).mid(1);
            QSet<QChar> letters;
            for (const QString& caption : buttons)
                letters.insert(caption.at(caption.indexOf(QLatin1Char('&')) + 1).toLower());
            QCOMPARE(letters.size(), buttons.size());
            // Enter, pressed without reading, loses neither side, as closing the box does.
            QCOMPARE(m.prompts.defaultChoices.constFirst(), QStringLiteral("Merge &Additions"));
        }
    }

    void enterPressesTheBoxsDefaultButton() {
        QWidget parent;
        // Queued before choose opens the box, so it runs inside the box's modal loop and finds the
        // box as the active modal widget.
        QTimer::singleShot(0, &parent, [] {
            QWidget* box = QApplication::activeModalWidget();
            QVERIFY(box);
            QTest::keyClick(box, Qt::Key_Return);
        });
        MessageBoxPrompts prompts;
        // Default index 1 ("&Two"): Return presses that button, so choose returns 1.
        QCOMPARE(prompts.choose(&parent, QStringLiteral("Which?"), {"&One", "&Two", "T&hree"}, 1), 1);
    }

    void selectionTextAndCommands() {
        Machine m;
        auto w = m.window();
        showAndWait(*w);
        // The three selected rows add 1024 + 2048 + 512 = 3584 bytes = 3.50k; all ten add 3584 + 6
        // × 14000 + 14816 = 102400 bytes = 100.00k.
        QList<ResultItem> rows = {row("a", "1,024"), row("b", "2,048"), row("c", "512")};
        for (int i = 0; i < 6; ++i)
            rows << row(QStringLiteral("f%1").arg(i), QStringLiteral("14,000"));
        rows << row("g", "14,816");
        w->results().append(rows);
        const QStringList eight = {"EBArchive", "EBDelete", "EBRecycle", "EBProcess"};
        const QStringList eightItems = {"Archive1", "Delete1", "Recycle1", "Process2"};

        QTreeView* view = w->listView()->reportView();
        auto clickRow = [view](int r, Qt::KeyboardModifiers mods) {
            // Clicks the centre of column 1 of the row; the Ctrl clicks add rows to the selection.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, mods, view->visualRect(view->model()->index(r, 1)).center());
        };
        clickRow(0, Qt::NoModifier);
        clickRow(1, Qt::ControlModifier);
        clickRow(2, Qt::ControlModifier);
        QCOMPARE(panel(*w, 1), QStringLiteral("Selected: 3 of 10 (3.50k of 100.00k)"));
        for (const QString& name : eight)
            QVERIFY(child<QToolButton>(*w, name.toLatin1())->isEnabled());
        for (const QString& name : eightItems)
            QVERIFY(child<QAction>(*w, name.toLatin1())->isEnabled());

        // Clearing through the selection model sends no mouse release, so UpdateResultButtons is
        // called by hand, as a click would trigger it.
        w->listView()->selectionModel()->clearSelection();
        w->UpdateResultButtons();
        QCOMPARE(panel(*w, 1), QStringLiteral("Selected: 0 of 10 (0.00k of 100.00k)"));
        for (const QString& name : eight)
            QVERIFY(!child<QToolButton>(*w, name.toLatin1())->isEnabled());
        for (const QString& name : eightItems)
            QVERIFY(!child<QAction>(*w, name.toLatin1())->isEnabled());
    }

    void selectionFollowsSortAndListFlags() {
        Machine m;
        auto w = m.window();
        showAndWait(*w);
        w->results().append({row("b", "1"), row("a", "2"), row("c", "3")});
        selectRows(w->listView(), {0});
        QVERIFY(w->results().isSelected(0));
        // Arranging by name moves b from row 0 to row 1; the selection must follow the item, in
        // the result list and in the view alike.
        w->arrangeBy(0);
        QCOMPARE(names(w->results()), (QStringList{"a", "b", "c"}));
        QCOMPARE(w->results().selectedRows(), QList<int>{1});
        QCOMPARE(w->listView()->selectedRows(), QList<int>{1});
        // Selecting everything in the result list must be mirrored into the view's selection.
        w->results().setAllSelected(true);
        QCOMPARE(w->listView()->selectedRows(), (QList<int>{0, 1, 2}));
    }

    void popupShowsItemsOfFocusedList_data() {
        QTest::addColumn<bool>("setupList");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("setup list") << true << QStringList{"&Edit", "&Add", "-", "&Remove"};
        QTest::newRow("results list") << false
                                      << QStringList{"&Open", "-", "&Archive", "&Recycle", "&Delete", "&Process"};
    }

    void popupShowsItemsOfFocusedList() {
        QFETCH(bool, setupList);
        QFETCH(QStringList, expected);
        Machine m;
        auto w = m.window();
        showAndWait(*w);
        // Split view shows both lists, so either one can take the focus the popup depends on.
        QTest::mouseClick(child<QToolButton>(*w, "EBSplit"), Qt::LeftButton);
        TEnhListView* list = setupList ? w->setupView() : w->listView();
        w->activateWindow();
        // The window is made active before setFocus, so the list really holds the focus when
        // hasListFocus is checked.
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        list->setFocus();
        QVERIFY(list->hasListFocus());
        w->PopupMenu1Popup();
        QStringList shown;
        // Hidden actions are skipped and separators written as "-", so the expected list reads as
        // the menu looks; its first item must also be the default action.
        for (QAction* a : w->popupMenu()->actions()) {
            if (a->isVisible())
                shown << (a->isSeparator() ? QStringLiteral("-") : a->text());
        }
        QCOMPARE(shown, expected);
        QCOMPARE(w->popupMenu()->defaultAction()->text(), expected.first());
    }

    void keys() {
        Machine m;
        auto w = m.window();
        QVERIFY(showActive(*w));
        w->results().append({row("a", "1"), row("b", "2")});
        QTreeView* view = w->listView()->reportView();
        view->setFocus();
        view->setCurrentIndex(view->model()->index(0, 0));
        w->listView()->selectionModel()->clearSelection();

        // Ctrl+Shift+A selects nothing; plain Ctrl+A selects both rows.
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
        QCOMPARE(w->results().selectedCount(), 0);
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(w->results().selectedCount(), 2);
        // The sizes 1 and 2 bytes total 3 bytes, which rounds to 0.00k.
        QCOMPARE(panel(*w, 1), QStringLiteral("Selected: 2 of 2 (0.00k of 0.00k)"));

        // The period key must neither add nor remove rows.
        QTest::keyClick(view, Qt::Key_Period);
        QCOMPARE(w->results().count(), 2);

        QVERIFY(!w->MyGlobals.Run.Aborted);
        // Esc with no run going still sets Aborted and shows the aborted status text.
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QVERIFY(w->MyGlobals.Run.Aborted);
        QCOMPARE(panel(*w, 1), QStringLiteral("Search Aborted!!"));
    }

    // The selection text follows what a click or key leaves selected, also where the list narrows a
    // selection only at the release.
    void selectionTextFollowsEveryClickAndKey() {
        Machine m;
        auto w = m.window();
        QVERIFY(showActive(*w));
        QList<ResultItem> rows;
        for (int i = 0; i < 6; ++i)
            rows << row(QStringLiteral("f%1").arg(i), QStringLiteral("1,024"));
        w->results().append(rows);
        QTreeView* view = w->listView()->reportView();
        view->setFocus();
        QTest::keyClick(view, Qt::Key_A, Qt::ControlModifier);
        QCOMPARE(panel(*w, 1), QStringLiteral("Selected: 6 of 6 (6.00k of 6.00k)"));
        // Each row is 1024 bytes: a plain click narrows the full selection to row 2, which shows
        // 1.00k of 6.00k.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualRect(view->model()->index(2, 1)).center());
        QCOMPARE(w->results().selectedCount(), 1);
        QCOMPARE(panel(*w, 1), QStringLiteral("Selected: 1 of 6 (1.00k of 6.00k)"));
        // Shift+Down extends from row 2 to the next row: two rows, 2.00k.
        QTest::keyClick(view, Qt::Key_Down, Qt::ShiftModifier);
        QCOMPARE(panel(*w, 1), QStringLiteral("Selected: 2 of 6 (2.00k of 6.00k)"));
    }

    // Esc while nothing runs is remembered as Aborted, but the next run still searches and says so.
    void escapeWhileIdleLosesNoRun() {
        Machine m;
        m.writeFile(QStringLiteral("junk/a.tmp"));
        m.storeEntries({CleanupEntry{"C:\\junk", "*.tmp", " ", " ", " ", " ", "Delete", "Manual Only"}});
        auto w = m.window();
        QVERIFY(showActive(*w));
        QTest::keyClick(w.get(), Qt::Key_Escape);
        QCOMPARE(panel(*w, 1), QStringLiteral("Search Aborted!!"));
        child<QToolButton>(*w, "EBStart")->click();
        QCOMPARE(names(w->results()), QStringList{"a.tmp"});
        QCOMPARE(panel(*w, 1), QStringLiteral("Search Finished!!"));
        // Aborted stays set from the idle Esc, though the run itself searched to the end.
        QVERIFY(w->MyGlobals.Run.Aborted);
    }

    void deleteKeyRemovesSelectedEntriesWithoutAsking() {
        Machine m;
        auto w = m.window();
        QVERIFY(showActive(*w));
        QTest::mouseClick(child<QToolButton>(*w, "EBSetup"), Qt::LeftButton);
        QTreeView* view = w->setupView()->reportView();
        view->setFocus();
        selectRows(w->setupView(), {0, 2});
        w->UpdateEntryButtons();  // as the mouse's release does
        // Rows 0 and 2 go without a question, leaving the *.gid entry; with nothing selected,
        // EBDelete turns disabled.
        QTest::keyClick(view, Qt::Key_Delete);
        QCOMPARE(w->setupModel().entries().size(), 1);
        QCOMPARE(w->setupModel().entries().first().Spec, QStringLiteral("*.gid"));
        QVERIFY(m.prompts.questions.isEmpty());
        QVERIFY(!child<QToolButton>(*w, "EBDelete")->isEnabled());
    }

    void deleteActsOnlyFromTheResultsList_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("focus");
        QTest::addColumn<bool>("deletes");
        QTest::addColumn<bool>("asks");
        QTest::newRow("Delete key in the results") << "key" << "results" << true << true;
        QTest::newRow("toolbar Delete from the results") << "EBDelete" << "results" << true << true;
        QTest::newRow("File menu Delete from the results") << "Delete1" << "results" << true << true;
        QTest::newRow("Delete key, no list focused") << "key" << "none" << false << false;
        QTest::newRow("File menu Delete, no list focused") << "Delete1" << "none" << false << false;
        // The archive manager acts on its chosen archive, never on the results; with none chosen its Delete
        // command is disabled, and so is the key.
        QTest::newRow("Delete key, archive manager on") << "key" << "archives" << false << false;
    }

    // Delete reaches the found files only from the results list (or the archive manager); a key or menu
    // command given while another control has the focus deletes nothing.
    void deleteActsOnlyFromTheResultsList() {
        QFETCH(QString, command);
        QFETCH(QString, focus);
        QFETCH(bool, deletes);
        QFETCH(bool, asks);
        Machine m;
        m.writeFile(QStringLiteral("junk/a.tmp"));
        m.storeEntries({CleanupEntry{"C:\\junk", "*.tmp", " ", " ", " ", " ", "Delete", "Manual Only"}});
        auto w = m.window();
        showAndWait(*w);
        // The manual run lists the single junk/a.tmp, which row 0 then holds.
        child<QToolButton>(*w, "EBStart")->click();
        // The progress window had the focus; the user comes back to the main window.
        QApplication::setActiveWindow(w.get());
        QTreeView* view = w->listView()->reportView();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                          view->visualRect(view->model()->index(0, 1)).center());
        QVERIFY(child<QToolButton>(*w, "EBDelete")->isEnabled());
        // With no focus widget there is nothing to clear; otherwise clearFocus leaves no list
        // focused.
        if (focus == QLatin1String("none")) {
            QWidget* focused = QApplication::focusWidget();
            if (focused)
                focused->clearFocus();
        } else if (focus == QLatin1String("archives")) {
            // Opens the archive manager; the check below confirms that the results list no longer
            // has the list focus.
            child<QToolButton>(*w, "EBBackup")->click();
        }
        // Confirms the row's focus setup before the command: only the results row has the list
        // focused.
        QCOMPARE(w->listView()->hasListFocus(), focus == QLatin1String("results"));

        if (command == QLatin1String("key"))
            QTest::keyClick(w.get(), Qt::Key_Delete);
        else if (command == QLatin1String("EBDelete"))
            child<QToolButton>(*w, "EBDelete")->click();
        else
            child<QAction>(*w, command.toLatin1().constData())->trigger();

        // With the prompts' default answer, the one question lets the delete go ahead and the
        // result row goes with the file.
        QCOMPARE(QFile::exists(m.tree.filePath(QStringLiteral("junk/a.tmp"))), !deletes);
        QCOMPARE(m.prompts.questions.size(), asks ? 1 : 0);
        QCOMPARE(w->results().count(), deletes ? 0 : 1);
    }

    void viewStylesAndArchiveView() {
        Machine m;
        auto w = m.window();
        showAndWait(*w);
        w->results().append({row("a.txt", "1"), row("b.png", "2")});
        child<QToolButton>(*w, "EBLargeIcons")->click();
        QCOMPARE(w->listView()->viewStyle(), ViewStyle::Large);
        QVERIFY(child<QAction>(*w, "Largeicons1")->isChecked());
        saveScreenshot(*w, QStringLiteral("large_icons"));
        child<QAction>(*w, "List1")->trigger();
        QCOMPARE(w->listView()->viewStyle(), ViewStyle::List);
        QVERIFY(child<QToolButton>(*w, "EBList")->isChecked());

        // EBBackup switches to the archive view: Panel3 shows and the archive list starts as
        // Details. The style button after it acts on the archive list and leaves the results list
        // as List.
        child<QToolButton>(*w, "EBBackup")->click();
        QVERIFY(child<QWidget>(*w, "Panel3")->isVisible());
        QVERIFY(child<QToolButton>(*w, "EBDetails")->isChecked());
        child<QToolButton>(*w, "EBSmallIcons")->click();
        QCOMPARE(w->zipView()->viewStyle(), ViewStyle::Small);
        QCOMPARE(w->listView()->viewStyle(), ViewStyle::List);
        saveScreenshot(*w, QStringLiteral("archive"));

        // Setup while the archive view is on leaves the archive view first.
        child<QToolButton>(*w, "EBSetup")->click();
        QVERIFY(!child<QToolButton>(*w, "EBBackup")->isChecked());
        QVERIFY(!child<QWidget>(*w, "Panel3")->isVisible());
        QVERIFY(w->setupView()->isVisible());
        QVERIFY(child<QToolButton>(*w, "EBList")->isChecked());
    }

    // Icon views give a name the whole width of its cell, however short the first name is; a name with a
    // line break is shown escaped.
    void iconViewsShowNamesWhole_data() {
        QTest::addColumn<QString>("button");
        QTest::addColumn<int>("cell");  // the width of a cell of the view's grid
        QTest::newRow("large icons") << "EBLargeIcons" << 76;
        QTest::newRow("small icons") << "EBSmallIcons" << 150;
        QTest::newRow("list") << "EBList" << 150;
    }

    void iconViewsShowNamesWhole() {
        QFETCH(QString, button);
        QFETCH(int, cell);
        Machine m;
        auto w = m.window();
        showAndWait(*w);
        w->results().append({row("a", "1"), row("mscreate.dir", "2"), row("new\nline", "3")});
        child<QToolButton>(*w, button.toLatin1().constData())->click();
        QCoreApplication::processEvents();
        QListView* view = w->listView()->iconView();
        const QModelIndex longName = view->model()->index(1, 0);
        // The name's rectangle may fall at most six pixels short of the grid cell width.
        QVERIFY2(view->visualRect(longName).width() >= cell - 6,
                 qPrintable(QString::number(view->visualRect(longName).width())));
        // The line break is shown as the four characters \x0a, so the name stays on one line.
        QCOMPARE(view->model()->index(2, 0).data().toString(), QStringLiteral("new\\x0aline"));
    }

    void confirmationAndButtonStyleToggles() {
        Machine m;
        auto w = m.window();
        showAndWait(*w);
        // EBConfirm and EBNotConfirm swap visibility to show the current state; the ConfirmDelete1
        // item switches it back.
        child<QToolButton>(*w, "EBConfirm")->click();
        QVERIFY(!w->confirmOn());
        QVERIFY(child<QToolButton>(*w, "EBNotConfirm")->isVisible());
        QVERIFY(!child<QToolButton>(*w, "EBConfirm")->isVisible());
        child<QAction>(*w, "ConfirmDelete1")->trigger();
        QVERIFY(w->confirmOn());
        QVERIFY(child<QToolButton>(*w, "EBConfirm")->isVisible());

        QVERIFY(child<QToolButton>(*w, "EBStart")->autoRaise());
        // Turns autoRaise off and swaps Bevel1 for Bevel4; the Office97 setting saved at close
        // must then be false.
        w->Office97ButtonsClick();
        QVERIFY(!child<QToolButton>(*w, "EBStart")->autoRaise());
        QVERIFY(!child<QWidget>(*w, "Bevel1")->isVisible());
        QVERIFY(child<QWidget>(*w, "Bevel4")->isVisible());
        w->close();
        QVERIFY(!m.store->LoadSettings().Office97);
    }

    void startupRun_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("answer");
        QTest::addColumn<bool>("escape");
        QTest::addColumn<bool>("processed");
        QTest::addColumn<bool>("closes");
        QTest::newRow("-a") << QStringList{"-a"} << true << false << true << true;
        QTest::newRow("/A") << QStringList{"/A"} << true << false << true << true;
        QTest::newRow("confirmation declined") << QStringList{"-a"} << false << false << false << false;
        QTest::newRow("Esc during the run") << QStringList{"-a"} << true << true << false << false;
        QTest::newRow("switch as second parameter") << QStringList{"x", "-a"} << true << false << false << false;
        QTest::newRow("other switch") << QStringList{"-b"} << true << false << false << false;
    }

    void startupRun() {
        QFETCH(QStringList, arguments);
        QFETCH(bool, answer);
        QFETCH(bool, escape);
        QFETCH(bool, processed);
        QFETCH(bool, closes);
        Machine m;
        m.prompts.answer = answer;
        m.writeFile(QStringLiteral("junk/a.tmp"));
        m.writeFile(QStringLiteral("junk/sub/b.tmp"), "1234");
        m.writeFile(QStringLiteral("junk/c.log"));
        // Only *.tmp is Bootup Only and *.log is Manual Only, so c.log survives in every row.
        m.storeEntries({
            CleanupEntry{"C:\\junk", "*.tmp", " ", " ", "Yes", " ", "Delete", "Bootup Only"},
            CleanupEntry{"C:\\junk", "*.log", " ", " ", "Yes", " ", "Recycle", "Manual Only"},
        });
        // Only the first argument counts, case-insensitively: "-a" and "/A" start the run, while
        // "x -a" and "-b" do not.
        const bool startup = arguments.first().compare(QStringLiteral("-a"), Qt::CaseInsensitive) == 0 ||
                             arguments.first().compare(QStringLiteral("/a"), Qt::CaseInsensitive) == 0;

        auto w = m.window(arguments);
        std::unique_ptr<EscapeWhenShown> escaper;
        // Created before show, so its filter sees the progress window's first Show.
        if (escape)
            escaper = std::make_unique<EscapeWhenShown>(w->progressWindow());
        // The start-up work may close the window before it is ever exposed.
        w->show();
        QTRY_VERIFY(w->MyGlobals.Activated);
        QCoreApplication::processEvents();

        QCOMPARE(w->MyGlobals.Run.BootRun, startup);
        // Esc stops the run during the search, before the question is asked, so escape rows record
        // no question.
        QCOMPARE(m.prompts.questions.size(), startup && !escape ? 1 : 0);
        // Aborted when Esc stopped the run or the user declined its question.
        QCOMPARE(w->MyGlobals.Run.Aborted, escape || !answer);
        QCOMPARE(QFile::exists(m.tree.filePath(QStringLiteral("junk/a.tmp"))), !processed);
        QCOMPARE(QFile::exists(m.tree.filePath(QStringLiteral("junk/sub/b.tmp"))), !processed);
        QVERIFY(QFile::exists(m.tree.filePath(QStringLiteral("junk/c.log"))));
        // Processed: a.tmp and sub/b.tmp are deleted, and both deletions are counted in memory and
        // in the store.
        if (processed) {
            QCOMPARE(w->results().count(), 0);
            QCOMPARE(w->MyGlobals.Stats.DeletedCount, 2);
            QCOMPARE(m.store->LoadSettings().Stats.DeletedCount, 2);
        } else if (startup) {
            QCOMPARE(names(w->results()), (QStringList{"a.tmp", "b.tmp"}));
            QCOMPARE(w->results().selectedCount(), 2);
            // The run's own end stays in the status bar and nothing can be disposed of until the user
            // selects again.
            QCOMPARE(panel(*w, 1), escape ? QStringLiteral("Search Aborted!!") : QStringLiteral("Search Finished!!"));
            for (const char* name : {"EBArchive", "EBDelete", "EBRecycle", "EBProcess"})
                QVERIFY2(!child<QToolButton>(*w, name)->isEnabled(), name);
            for (const char* name : {"Archive1", "Delete1", "Recycle1", "Process2"})
                QVERIFY2(!child<QAction>(*w, name)->isEnabled(), name);
            QApplication::setActiveWindow(w.get());
            QTreeView* view = w->listView()->reportView();
            // A click on row 0 brings back the selection text and the disposal commands.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier,
                              view->visualRect(view->model()->index(0, 1)).center());
            QVERIFY(panel(*w, 1).startsWith(QStringLiteral("Selected: ")));
            QVERIFY(child<QToolButton>(*w, "EBProcess")->isEnabled());
        } else {
            QCOMPARE(w->results().count(), 0);
        }
        // Only a processed start-up run closes the window.
        QCOMPARE(w->isVisible(), !closes);
        if (!closes)
            saveScreenshot(*w, QStringLiteral("startup_%1").arg(QString::fromLatin1(QTest::currentDataTag()).replace(QLatin1Char(' '), QLatin1Char('_'))));
    }

    // What a run leaves out never stops it on a message box: a start-up run processes and closes, a manual
    // run says it in the status bar, and the full list is in the last run's log and behind a menu item.
    void omissionsBlockNoRun_data() {
        QTest::addColumn<QStringList>("arguments");
        QTest::newRow("start-up run") << QStringList{"-a"};
        QTest::newRow("manual run") << QStringList{};
    }

    void omissionsBlockNoRun() {
        QFETCH(QStringList, arguments);
        const bool startup = !arguments.isEmpty();
        Machine m;
        m.writeFile(QStringLiteral("junk/a.tmp"));
        m.writeFile(QStringLiteral("junk/no\\form.tmp"));  // a backslash: no Windows form
        // Bootup & Manual lets the start-up row and the manual row use the same entry.
        m.storeEntries({CleanupEntry{"C:\\junk", "*.tmp", " ", " ", "Yes", " ", "Delete", "Bootup & Manual"}});
        auto w = m.window(arguments);
        // The start-up work may close the window before it is ever exposed.
        if (startup) {
            w->show();
        } else {
            showAndWait(*w);
            child<QToolButton>(*w, "EBStart")->click();
        }
        QTRY_VERIFY(w->MyGlobals.Activated);
        QCoreApplication::processEvents();

        QVERIFY2(m.prompts.errors.isEmpty(), qPrintable(m.prompts.errors.join(QLatin1Char('\n'))));
        QCOMPARE(w->isVisible(), !startup);
        // Only the start-up run processes, so a.tmp goes only there; the manual run just searches.
        QCOMPARE(QFile::exists(m.tree.filePath(QStringLiteral("junk/a.tmp"))), !startup);
        QFile log(m.state.filePath(QStringLiteral("scrubline/last-run.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        QVERIFY2(logged.contains(QStringLiteral("C:\\junk\\no\\form.tmp: left out: the name has no Windows form")),
                 qPrintable(logged));
        // The log's folder is the user's alone.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        QVERIFY(!(QFileInfo(m.state.filePath(QStringLiteral("scrubline"))).permissions() & others));
        if (startup)
            return;
        // A manual run reports the omission in panel 0 and enables LeftOut1, which opens the full
        // list.
        QVERIFY2(panel(*w, 0).contains(QStringLiteral("1 other file or folder left out")), qPrintable(panel(*w, 0)));
        auto* leftOut = child<QAction>(*w, "LeftOut1");
        QVERIFY(leftOut->isEnabled());
        leftOut->trigger();
        auto* list = w->findChild<QPlainTextEdit*>(QStringLiteral("LeftOutList"));
        QVERIFY(list);
        // QTRY, because the Left Out window may show only after the event loop turns.
        QTRY_VERIFY(list->isVisible());
        QVERIFY(list->toPlainText().contains(QStringLiteral("no\\form.tmp: left out")));
    }

    // Labels that show outside text (a folder in the log's place, a file name) show it as written: a name
    // such as "<i>" is never read as formatting.
    void outsideTextLabelsArePlain_data() {
        QTest::addColumn<QString>("label");
        QTest::newRow("Left Out window, the log's place") << "LeftOutWhere";
        QTest::newRow("status panel 0") << "StatusPanel0";
        QTest::newRow("status panel 1") << "StatusPanel1";
    }

    void outsideTextLabelsArePlain() {
        QFETCH(QString, label);
        Machine m;
        auto w = m.window();
        showAndWait(*w);
        auto* leftOut = new LeftOutWindow(w.get());
        // Gives the Left Out labels a log path containing <i>; the window is their parent, so
        // findChild reaches them as well as the status panels.
        leftOut->showList({}, QStringLiteral("/home/<i>x</i>/last-run.log"));
        auto* shown = w->findChild<QLabel*>(label);
        QVERIFY(shown);
        QCOMPARE(shown->textFormat(), Qt::PlainText);
    }

    // An ordinary user's start-up run meets folders it may not read and files it may not remove: it still
    // ends by itself, and the log tells what stayed. The test runs without root's right to pass every
    // permission check, so the modes below apply.
    // Another process holds the lock of disposing runs for a second. A start-up run waits for it without a
    // box and says so in its log; a manual disposal asks whether to wait, and waits or leaves the files.
    void disposingRunWaitsForTheOneInProgress_data() {
        QTest::addColumn<bool>("startup");
        QTest::addColumn<bool>("answer");
        QTest::newRow("start-up run") << true << true;
        QTest::newRow("manual, the user waits") << false << true;
        QTest::newRow("manual, the user does not wait") << false << false;
    }

    void disposingRunWaitsForTheOneInProgress() {
        QFETCH(bool, startup);
        QFETCH(bool, answer);
        Machine m;
        m.prompts.answer = answer;
        m.writeFile(QStringLiteral("junk/a.tmp"));
        m.storeEntries({CleanupEntry{"C:\\junk", "*.tmp", " ", " ", "Yes", " ", "Delete", "Bootup & Manual"}});
        const QString state = m.state.filePath(QStringLiteral("scrubline"));
        QVERIFY(QDir().mkpath(state));
        // The state folder is made owner-only before flock creates the lock file in it.
        QVERIFY(QFile::setPermissions(state, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        QProcess holder;
        // flock holds cleanup-run.lock while its shell echoes and sleeps one second.
        // waitForReadyRead returns on the echo, so the lock is surely held before the window
        // starts.
        holder.start(QStringLiteral("flock"), {state + QStringLiteral("/cleanup-run.lock"), QStringLiteral("-c"),
                                               QStringLiteral("echo held; sleep 1")});
        QVERIFY(holder.waitForReadyRead(10000));

        auto w = m.window(startup ? QStringList{QStringLiteral("-a")} : QStringList{});
        const QString wait = QStringLiteral("Another cleanup run is in progress. Wait for it to finish?");
        const QString process = QStringLiteral("Process the selected file(s)?");
        if (startup) {
            w->show();
            QTRY_VERIFY(w->MyGlobals.Activated);
            QCoreApplication::processEvents();
            // A start-up run asks only whether to process; it waits for the lock without a box and
            // notes the wait in the log.
            QCOMPARE(m.prompts.questions, QStringList{process});
            QVERIFY(!w->isVisible());
            QFile log(m.state.filePath(QStringLiteral("scrubline/last-run.log")));
            QVERIFY(log.open(QIODevice::ReadOnly));
            const QString logged = QString::fromUtf8(log.readAll());
            QVERIFY2(logged.contains(QStringLiteral("another cleanup run is in progress; this run waited")),
                     qPrintable(logged));
        } else {
            showAndWait(*w);
            child<QToolButton>(*w, "EBStart")->click();
            QCOMPARE(w->results().count(), 1);
            w->results().setAllSelected(true);
            // A manual disposal asks first whether to wait; only after yes does it ask to process,
            // and after no it leaves a.tmp alone.
            w->DisposeFiles(DisposalMode::Process);
            QCOMPARE(m.prompts.questions, answer ? (QStringList{wait, process}) : QStringList{wait});
        }
        // a.tmp goes exactly when the answer is yes.
        QCOMPARE(QFile::exists(m.tree.filePath(QStringLiteral("junk/a.tmp"))), !answer);
        // Waits for flock to end, so no child process outlives the test.
        holder.waitForFinished(10000);
    }

    void startupRunEndsDespiteDenialsAndFailures() {
        Machine m;
        m.writeFile(QStringLiteral("junk/a.tmp"));
        m.writeFile(QStringLiteral("junk/locked/b.tmp"));
        m.writeFile(QStringLiteral("junk/closed/c.tmp"));
        m.storeEntries({CleanupEntry{"C:\\junk", "*.tmp", " ", " ", "Yes", " ", "Delete", "Bootup Only"}});
        m.prompts.answer = true;
        const QByteArray locked = QFile::encodeName(m.tree.filePath(QStringLiteral("junk/locked")));
        const QByteArray closed = QFile::encodeName(m.tree.filePath(QStringLiteral("junk/closed")));
        // 0555 leaves locked readable but not writable, so b.tmp cannot be removed; 0 leaves
        // closed unreadable.
        QCOMPARE(::chmod(locked.constData(), 0555), 0);
        QCOMPARE(::chmod(closed.constData(), 0), 0);
        {
            PermissionChecksOn checks;
            // If the folder is not read-only under the permission checks, the modes are restored
            // and the test skips.
            if (!PermissionChecksOn::folderIsReadOnly(QString::fromLocal8Bit(locked))) {
                ::chmod(locked.constData(), 0755);
                ::chmod(closed.constData(), 0755);
                QSKIP("permission bits do not apply here");
            }
            auto w = m.window({QStringLiteral("-a")});
            w->show();
            QTRY_VERIFY(w->MyGlobals.Activated);
            QCoreApplication::processEvents();
            QVERIFY(!w->isVisible());
        }
        ::chmod(locked.constData(), 0755);
        ::chmod(closed.constData(), 0755);
        // No box appears: the denial and the failure are reported only in the log.
        QVERIFY2(m.prompts.errors.isEmpty(), qPrintable(m.prompts.errors.join(QLatin1Char('\n'))));
        QVERIFY(!QFile::exists(m.tree.filePath(QStringLiteral("junk/a.tmp"))));
        QVERIFY(QFile::exists(m.tree.filePath(QStringLiteral("junk/locked/b.tmp"))));
        QFile log(m.state.filePath(QStringLiteral("scrubline/last-run.log")));
        QVERIFY(log.open(QIODevice::ReadOnly));
        const QString logged = QString::fromUtf8(log.readAll());
        QVERIFY2(logged.contains(QStringLiteral("1 folder could not be read (no permission): C:\\junk\\closed\\")),
                 qPrintable(logged));
        QVERIFY2(logged.contains(QStringLiteral("These files could not be disposed of:")) &&
                     logged.contains(QStringLiteral("C:\\junk\\locked\\b.tmp")),
                 qPrintable(logged));
    }

    // A desktop that keeps a window started at login from taking the focus must not keep the start-up
    // run from happening.
    void startupRunNeedsNoActivation() {
        Machine m;
        m.writeFile(QStringLiteral("junk/a.tmp"));
        m.storeEntries({CleanupEntry{"C:\\junk", "*.tmp", " ", " ", " ", " ", "Delete", "Bootup Only"}});
        auto w = m.window({QStringLiteral("-a")});
        ActivationWithheld withheld(w.get());
        w->show();
        // Unlike the other start-up tests, this waits on the file and the window themselves rather
        // than on MyGlobals.Activated.
        QTRY_VERIFY(!QFile::exists(m.tree.filePath(QStringLiteral("junk/a.tmp"))));
        QTRY_VERIFY(!w->isVisible());
    }

    void runAtBootTogglesRegistration() {
        Machine m;
        auto w = m.window();
        showAndWait(*w);
        auto* item = child<QAction>(*w, "RunduringWin95Boot1");
        auto runValue = [&m] {
            return m.registry.open(common::RegistryRoot::LocalMachine)
                ->readText(StartupRegistration::runKey(), StartupRegistration::valueName());
        };
        // The first trigger writes the Run value under the local-machine root and installs
        // autostart; the second trigger removes both.
        item->trigger();
        QVERIFY(item->isChecked());
        QCOMPARE(runValue(), std::optional<QString>(QStringLiteral("C:\\opt\\scrubline\\scrubline.exe -a")));
        QVERIFY(m.autostart.isInstalled());
        item->trigger();
        QVERIFY(!item->isChecked());
        QCOMPARE(runValue(), std::optional<QString>());
        QVERIFY(!m.autostart.isInstalled());
    }

    void renovoItemHandsOverAndCloses() {
        // Only closeAndCheck is steered, through yes; the other prompts do nothing.
        struct Answers final : HandOffPrompts {
            void notFound(QWidget*) override {}
            bool closeAndCheck(QWidget*) override { return yes; }
            void linkNotOpened(QWidget*, const QString&) override {}
            bool yes = false;
        };
        // Records each detached start as the program, its arguments joined with '|', and its
        // folder, and reports success without starting anything.
        struct Recorder final : common::ProgramStarter {
            bool startDetached(const QString& program, const QStringList& arguments, const QString& folder) override {
                starts << QStringList{program, arguments.join(QLatin1Char('|')), folder};
                return true;
            }
            QList<QStringList> starts;
        };
        Machine m;
        const QString folder = m.tree.filePath(QStringLiteral("Renovo"));
        QDir().mkpath(folder);
        QFile program(folder + QStringLiteral("/renovo"));
        QVERIFY(program.open(QIODevice::WriteOnly));
        // Owner read and execute permissions make the file a program that can be started.
        program.setPermissions(QFile::ReadOwner | QFile::ExeOwner);
        auto session = m.registry.open(common::RegistryRoot::LocalMachine);
        session->writeText(QStringLiteral("Software\\Velloran Software\\Renovo"), QStringLiteral("Path"),
                           QStringLiteral("C:\\Renovo"));
        session->commit();
        // The session is released before the hand-off reads the registry.
        session.reset();
        Answers answers;
        Recorder recorder;
        UpdaterHandOff handOff(
            {m.registry, *m.fileSystem, recorder, answers, [](const QUrl&) { return true; }, QString(), true});
        auto w = m.window();
        w->setUpdaterHandOff(&handOff);
        showAndWait(*w);

        // With closeAndCheck answering no, the window stays open and nothing starts.
        child<QAction>(*w, "Renovo1")->trigger();
        QVERIFY(w->isVisible());
        QVERIFY(recorder.starts.isEmpty());

        answers.yes = true;
        child<QAction>(*w, "Renovo1")->trigger();
        QVERIFY(!w->isVisible());
        QCOMPARE(recorder.starts, (QList<QStringList>{{folder + QStringLiteral("/renovo"), QStringLiteral("Scrubline|3.1"), folder}}));
    }

    void manualRunListsFilesSortedByName() {
        Machine m;
        m.writeFile(QStringLiteral("junk/b.tmp"), "12345");
        m.writeFile(QStringLiteral("junk/a.tmp"));
        m.storeEntries({CleanupEntry{"C:\\junk", "*.tmp", " ", " ", " ", " ", "Archive", "Manual Only"}});
        auto w = m.window();
        showAndWait(*w);
        // Setup is on; starting a run must switch back to the results list and uncheck EBSetup.
        QTest::mouseClick(child<QToolButton>(*w, "EBSetup"), Qt::LeftButton);
        child<QToolButton>(*w, "EBStart")->click();
        QCOMPARE(names(w->results()), (QStringList{"a.tmp", "b.tmp"}));
        // b.tmp was written with five bytes.
        QCOMPARE(w->results().at(1).size, 5);
        QCOMPARE(panel(*w, 1), QStringLiteral("Search Finished!!"));
        QVERIFY(w->listView()->isVisible());
        QVERIFY(!child<QToolButton>(*w, "EBSetup")->isChecked());
        QVERIFY(child<QWidget>(*w, "Panel1")->isEnabled());

        QApplication::setActiveWindow(w.get());
        w->listView()->setFocus();
        selectRows(w->listView(), {1});
        // The double-click opens the selected file through the machine, which records the path in
        // opened.
        w->ListViewDblClick();
        QCOMPARE(m.opened, QStringList{m.tree.filePath(QStringLiteral("junk/b.tmp"))});

        // The selection was made through the model, so this call is what enables EBDelete.
        w->UpdateResultButtons();
        child<QToolButton>(*w, "EBDelete")->click();
        QCOMPARE(m.prompts.questions.size(), 1);
        QVERIFY(!QFile::exists(m.tree.filePath(QStringLiteral("junk/b.tmp"))));
        QVERIFY(QFile::exists(m.tree.filePath(QStringLiteral("junk/a.tmp"))));
        QCOMPARE(names(w->results()), QStringList{"a.tmp"});
        QCOMPARE(panel(*w, 1), QStringLiteral("Complete!"));
        QVERIFY(!child<QToolButton>(*w, "EBDelete")->isEnabled());
    }

    void stopDuringALongRun_data() {
        QTest::addColumn<QString>("how");
        QTest::newRow("Esc in the progress window") << QStringLiteral("escape");
        QTest::newRow("Cancel button") << QStringLiteral("cancel");
        QTest::newRow("Enter on the default button") << QStringLiteral("enter");
        QTest::newRow("Esc in the main window") << QStringLiteral("main escape");
        QTest::newRow("Delete ignored, then Esc") << QStringLiteral("main delete");
    }

    // Stops the second of three entries while it walks a tree large enough to outlast several event rounds:
    // the first entry's files stay, the second adds nothing, the third never runs.
    void stopDuringALongRun() {
        QFETCH(QString, how);
        Machine m;
        m.writeFile(QStringLiteral("first/a.tmp"));
        // 20 folders of 300 empty files make 6000 files, enough for the walk to outlast several
        // rounds of the event loop.
        for (int folder = 0; folder < 20; ++folder) {
            const QString dir = m.tree.filePath(QStringLiteral("big/d%1").arg(folder));
            QVERIFY(QDir().mkpath(dir));
            for (int file = 0; file < 300; ++file)
                QVERIFY(QFile(dir + QStringLiteral("/f%1.tmp").arg(file)).open(QIODevice::WriteOnly));
        }
        m.writeFile(QStringLiteral("third/c.tmp"));
        m.storeEntries({
            CleanupEntry{"C:\\first", "*.tmp", " ", " ", "Yes", " ", "Delete", "Manual Only"},
            CleanupEntry{"C:\\big", "*.tmp", " ", " ", "Yes", " ", "Delete", "Manual Only"},
            CleanupEntry{"C:\\third", "*.tmp", " ", " ", "Yes", " ", "Delete", "Manual Only"},
        });
        auto w = m.window();
        showAndWait(*w);

        TForm3* progress = w->progressWindow();
        int rounds = 0;
        QString pathShown;
        QTimer watch;
        // Interval 0 fires on every event-loop round the run lets through; rounds counts only
        // those with the progress window visible.
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (!progress->isVisible())
                return;
            ++rounds;
            const QString path = progress->status()->fileName();
            // Acts once, on the first round whose path line shows a file under C:\big\, so the
            // stop lands inside the second entry.
            if (!pathShown.isEmpty() || !path.startsWith(QLatin1String("C:\\big\\")))
                return;
            pathShown = path;
            if (how == QLatin1String("escape"))
                QTest::keyClick(progress, Qt::Key_Escape);
            else if (how == QLatin1String("enter"))
                QTest::keyClick(progress, Qt::Key_Return);
            else if (how == QLatin1String("cancel"))
                QTest::mouseClick(progress->button1(), Qt::LeftButton);
            else {
                // The user clicks the main window first: the progress window had the focus.
                QApplication::setActiveWindow(w.get());
                if (how == QLatin1String("main delete")) {
                    w->listView()->setFocus();
                    selectRows(w->listView(), {0});
                    // Delete during the run must be ignored, so no question is recorded; the Esc
                    // after it stops the run.
                    QTest::keyClick(w.get(), Qt::Key_Delete);
                }
                QTest::keyClick(w.get(), Qt::Key_Escape);
            }
        });
        watch.start();
        child<QToolButton>(*w, "EBStart")->click();
        // The click returns only after the run has ended, so the timer watched the whole run.
        watch.stop();

        QVERIFY2(!pathShown.isEmpty(), "the path line never showed a file of the long entry");
        QVERIFY(pathShown.endsWith(QLatin1String(".tmp")));
        QVERIFY(rounds >= 2);
        QVERIFY(w->MyGlobals.Run.Aborted);
        // Only the first entry's a.tmp is listed: the second entry added nothing after the stop,
        // and the third never ran.
        QCOMPARE(names(w->results()), QStringList{"a.tmp"});
        QCOMPARE(panel(*w, 1), QStringLiteral("Search Aborted!!"));
        QVERIFY(m.prompts.questions.isEmpty());
        QVERIFY(QFile::exists(m.tree.filePath(QStringLiteral("first/a.tmp"))));
        QVERIFY(!progress->isVisible());
        QVERIFY(child<QWidget>(*w, "Panel1")->isEnabled());
        QVERIFY(child<QToolButton>(*w, "EBStart")->isEnabled());
    }

    // While a run works, every toolbar button is disabled and its icon drawn in the colour of disabled text;
    // afterwards the buttons the run leaves enabled show their icons in their own dark colour again.
    void toolbarIconsAreGreyedDuringARun() {
        Machine m;
        // 5 × 200 = 1000 files keep the run going long enough for the timer to see it.
        for (int folder = 0; folder < 5; ++folder) {
            const QString dir = m.tree.filePath(QStringLiteral("big/d%1").arg(folder));
            QVERIFY(QDir().mkpath(dir));
            for (int file = 0; file < 200; ++file)
                QVERIFY(QFile(dir + QStringLiteral("/f%1.tmp").arg(file)).open(QIODevice::WriteOnly));
        }
        m.storeEntries({CleanupEntry{"C:\\big", "*.tmp", " ", " ", "Yes", " ", "Delete", "Manual Only"}});
        auto w = m.window();
        showAndWait(*w);
        const QStringList names{"EBStart", "EBStats", "EBSetup", "EBBackup", "EBExit", "EBDetails"};
        // The darkest grey among the pixels of the button's icon.
        const auto darkestOfIcon = [&](const char* name) {
            auto* button = child<QToolButton>(*w, name);
            const QImage image = button->grab().toImage();
            // The icon's square is taken as centred in the button, and only its pixels are
            // scanned.
            QRect icon(QPoint(0, 0), button->iconSize());
            icon.moveCenter(button->rect().center());
            int darkest = 255;
            for (int y = icon.top(); y <= icon.bottom(); ++y)
                for (int x = icon.left(); x <= icon.right(); ++x)
                    darkest = std::min(darkest, qGray(image.pixel(x, y)));
            return darkest;
        };
        QMap<QString, int> before, during, after;
        for (const QString& name : names)
            before[name] = darkestOfIcon(qPrintable(name));

        TForm3* progress = w->progressWindow();
        QTimer watch;
        watch.setInterval(0);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            // Samples once, on the first round the progress window is visible.
            if (!progress->isVisible() || !during.isEmpty())
                return;
            for (const QString& name : names) {
                QVERIFY2(!child<QToolButton>(*w, qPrintable(name))->isEnabled(), qPrintable(name));
                during[name] = darkestOfIcon(qPrintable(name));
            }
        });
        watch.start();
        child<QToolButton>(*w, "EBStart")->click();
        watch.stop();
        QVERIFY2(!during.isEmpty(), "the run never let the toolbar be seen");
        for (const QString& name : names)
            after[name] = darkestOfIcon(qPrintable(name));

        // The grey of disabled button text: before, each icon must be more than 60 darker; during,
        // within 8 of it; after, exactly as before.
        const int greyed = qGray(w->palette().color(QPalette::Disabled, QPalette::ButtonText).rgb());
        for (const QString& name : names) {
            QVERIFY2(before[name] < greyed - 60, qPrintable(name + QStringLiteral(" before: %1").arg(before[name])));
            QVERIFY2(std::abs(during[name] - greyed) <= 8,
                     qPrintable(name + QStringLiteral(" during: %1, disabled text %2").arg(during[name]).arg(greyed)));
            QCOMPARE(after[name], before[name]);
        }
    }

    void errorsShowWithFullStopRule_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("shown");
        // A full stop is added only after a letter or digit; a text ending in a full stop or an
        // apostrophe, or an empty one, stays as it is.
        QTest::newRow("letter") << "Failed to create key X" << "Failed to create key X.";
        QTest::newRow("digit") << "Code 5" << "Code 5.";
        QTest::newRow("full stop") << "Erreur en lecture." << "Erreur en lecture.";
        QTest::newRow("apostrophe") << "Invalid data type for 'Count'" << "Invalid data type for 'Count'";
        QTest::newRow("empty") << "" << "";
    }

    void errorsShowWithFullStopRule() {
        QFETCH(QString, text);
        QFETCH(QString, shown);
        QCOMPARE(errorBoxText(text), shown);
    }

    void badStoredNumberIsShownAndWindowStays() {
        Machine m;
        m.storeEntries({CleanupEntry{"C:\\junk", "*.tmp", ">=x Days", " ", " ", " ", "Delete", "Manual Only"}});
        auto w = m.window();
        showAndWait(*w);
        child<QToolButton>(*w, "EBStart")->click();
        // The age ">=x Days" fails to parse when the run starts; the error names the bad text, and
        // the window stays usable with its entry.
        QCOMPARE(m.prompts.errors, QStringList{"'x' is not a valid integer value."});
        QVERIFY(w->isVisible());
        QVERIFY(child<QWidget>(*w, "Panel1")->isEnabled());
        QCOMPARE(w->setupModel().entries().size(), 1);
    }

    void entryCommandsOpenTheWizard_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QList<int>>("selected");
        QTest::addColumn<QString>("heading");
        QTest::addColumn<int>("changedRow");  // the row that reads "*.new" afterwards; 3 is a new one
        QTest::newRow("add_button") << "EBAdd" << QList<int>{} << "Adding..." << 3;
        // Add with a selection copies the selected entry into a new row 3.
        QTest::newRow("add_menu_copies_the_selection") << "Add1" << QList<int>{2} << "Adding..." << 3;
        QTest::newRow("add_popup") << "Add2" << QList<int>{} << "Adding..." << 3;
        // With rows 2 and 1 selected, the lower-numbered row 1 is edited.
        QTest::newRow("edit_button_first_selected") << "EBEdit" << QList<int>{2, 1} << "Editing selection..." << 1;
        QTest::newRow("edit_menu") << "Edit1" << QList<int>{0} << "Editing selection..." << 0;
        QTest::newRow("edit_popup") << "Edit2" << QList<int>{2} << "Editing selection..." << 2;
        QTest::newRow("double_click") << "LVSetup" << QList<int>{1} << "Editing selection..." << 1;
    }

    void entryCommandsOpenTheWizard() {
        QFETCH(QString, heading);
        QFETCH(QString, command);
        QFETCH(QList<int>, selected);
        QFETCH(int, changedRow);
        Machine m;
        auto w = m.window();
        QVERIFY(showActive(*w));
        QTest::mouseClick(child<QToolButton>(*w, "EBSetup"), Qt::LeftButton);
        QCoreApplication::processEvents();  // the setup list takes its room
        QTreeView* view = w->setupView()->reportView();
        view->setFocus();
        selectRows(w->setupView(), selected);
        w->UpdateEntryButtons();
        // Prepares the popup for the focused setup list before Add2 or Edit2 is triggered.
        w->PopupMenu1Popup();
        // The wizard writes a loaded entry back with the stored texts of the controls it left alone, such as
        // a condition stored as " ", while a new entry gets "  " for no condition.
        QList<CleanupEntry> expected = w->setupModel().entries();
        CleanupEntry changed{QStringLiteral("C:\\"), {}, QStringLiteral(" "), QStringLiteral(" "), QStringLiteral("Yes"),
                             QStringLiteral(" "), QStringLiteral("Recycle"), QStringLiteral("Bootup & Manual")};
        // The first selected row in row order is the wizard's entry: {2, 1} picks row 1.
        if (!selected.isEmpty())
            changed = expected[*std::min_element(selected.begin(), selected.end())];
        changed.Spec = QStringLiteral("*.new");
        if (selected.isEmpty())
            changed.Age = changed.Size = QStringLiteral("  ");
        // Row 3 means a new entry appended after the three defaults.
        if (changedRow == 3)
            expected.append(changed);
        else
            expected[changedRow] = changed;

        // Armed before the command, which then blocks in the wizard's modal loop until the driver
        // finishes it.
        WizardDriver driver;
        if (command == QLatin1String("LVSetup")) {
            const QRect rect = view->visualRect(w->setupView()->model().index(selected.first(), 0));
            // A click, then the second press as the desktop delivers it: a double-click event.
            QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, rect.center());
            // The second press arrives as a MouseButtonDblClick event after one full click.
            QMouseEvent second(QEvent::MouseButtonDblClick, rect.center(), view->viewport()->mapToGlobal(rect.center()),
                               Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(view->viewport(), &second);
        } else if (QToolButton* button = w->findChild<QToolButton*>(command)) {
            QTest::mouseClick(button, Qt::LeftButton);
        } else {
            QAction* action = child<QAction>(*w, qPrintable(command));
            QVERIFY(action->isEnabled());
            action->trigger();
        }
        QVERIFY(driver.seen);
        QCOMPARE(driver.heading, heading);
        QCOMPARE(w->setupModel().entries(), expected);
        // The window's own save at exit stores the list.
        w->close();
        QCOMPARE(m.store->LoadSettings().Entries, expected);
    }

    void editWithoutSelectionOpensNothing() {
        Machine m;
        auto w = m.window();
        showAndWait(*w);
        QTest::mouseClick(child<QToolButton>(*w, "EBSetup"), Qt::LeftButton);
        WizardDriver driver;
        // With no row selected the double-click handler opens no wizard, so the driver never finds
        // one and the list keeps its three entries.
        w->LVSetupDblClick();
        QCoreApplication::processEvents();
        QVERIFY(!driver.seen);
        QCOMPARE(w->setupModel().entries().size(), 3);
    }

    // Help opened from the modal wizard is a window of its own that takes the user's clicks while the
    // wizard is still open.
    void helpFromTheWizardTakesInput() {
        Machine m;
        auto w = m.window();
        showAndWait(*w);
        struct PressSeen : QObject {
            bool seen = false;
            bool eventFilter(QObject*, QEvent* event) override {
                seen = seen || event->type() == QEvent::MouseButtonPress;
                return false;
            }
        } press;
        bool helpShown = false;
        // Retries every 10 ms, without limit, until the wizard is the active modal widget;
        // EBAddClick below blocks until reject ends the wizard.
        std::function<void()> poll = [&] {
            auto* wizard = qobject_cast<TForm2*>(QApplication::activeModalWidget());
            if (!wizard) {
                QTimer::singleShot(10, poll);
                return;
            }
            QTest::mouseClick(wizard->findChild<QPushButton*>(QStringLiteral("NextBtn")), Qt::LeftButton);
            QTest::mouseClick(wizard->findChild<QPushButton*>(QStringLiteral("HelpBtn")), Qt::LeftButton);
            HelpWindow* help = w->helpWindow();
            helpShown = help && QTest::qWaitForWindowExposed(help);
            if (helpShown) {
                QWidget* page = help->findChild<QTextBrowser*>()->viewport();
                page->installEventFilter(&press);
                // The click goes to the help window's native window at the page centre, so it
                // passes through modal blocking as a user's click would.
                QTest::mouseClick(help->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                                  page->mapTo(help, page->rect().center()));
                QCoreApplication::processEvents();
            }
            // Rejecting ends the modal loop, so EBAddClick returns and the checks run.
            wizard->reject();
        };
        QTimer::singleShot(0, poll);
        w->EBAddClick();
        QVERIFY(helpShown);
        QVERIFY(press.seen);
    }

    void helpOpensAtTopic() {
        Machine m;
        auto w = m.window();
        QVERIFY(showActive(*w));
        QTest::keyClick(w.get(), Qt::Key_F1);
        QVERIFY(w->helpWindow());
        QCOMPARE(w->helpWindow()->currentAnchor(), QStringLiteral("contents"));
        // Every toolbar button with a nonzero helpNumber property must name an existing help
        // topic.
        for (QToolButton* b : w->findChildren<QToolButton*>()) {
            const int number = b->property("helpNumber").toInt();
            if (number != 0)
                QVERIFY2(HelpWindow::hasTopic(number), qPrintable(b->objectName()));
        }
        // "What's This?" on a button offers its topic; following the link opens the help there.
        auto* start = child<QToolButton>(*w, "EBStart");
        QVERIFY(start->whatsThis().contains(QStringLiteral("href=\"help:3050\"")));
        // Sends the event that clicking the What's This link delivers; the help must then open at
        // topic-3050.
        QWhatsThisClickedEvent clicked(QStringLiteral("help:3050"));
        QCoreApplication::sendEvent(start, &clicked);
        QCOMPARE(w->helpWindow()->currentAnchor(), QStringLiteral("topic-3050"));
    }
};

// Creates the QApplication and runs every private slot, each with its data rows.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
