// The main window under a real window manager: openbox on a virtual X server, where frames are drawn
// after the window is mapped and placed by the manager's rules. Run under xvfb-run with the xcb platform.
#include "common/clock.h"
#include "common/locale_info.h"
#include "scrubline/disposal/extract_folders.h"
#include "scrubline/disposal/statistics.h"
#include "scrubline/ui/de_archive.h"
#include "scrubline/ui/entry_wizard.h"
#include "scrubline/ui/file_icon_provider.h"
#include "scrubline/ui/main_window_controls.h"
#include "scrubline/ui/progress_window.h"
#include "scrubline/ui/setup_table_model.h"
#include "scrubline/ui/stats_window.h"
#include "scrubline/ui/wizard_dialogs.h"
#include "ui/window_machine.h"

#include <QApplication>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>
#include <QScreen>
#include <QStandardPaths>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace scrubline;

namespace {

class NoMainWindow final : public MainWindowControls {
public:
    QString statusPanel1Text() const override { return QString(); }
    QRect windowFrame() const override { return QRect(0, 0, 549, 300); }
    void disableDisposalCommands() override {}
    void SetMainControls(bool) override {}
    void EBAbortClick() override {}
};

QString xprop(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xprop"), arguments);
    process.waitForFinished(10000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The window manager has framed the window: it says how wide the frame is.
bool framed(const QWidget& window) {
    return QTest::qWaitFor(
        [&window] {
            return xprop({QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("_NET_FRAME_EXTENTS")})
                .contains(QLatin1Char('='));
        },
        5000);
}

// Shows the window and lets the window manager frame it and the window settle.
bool showFramed(QWidget& window) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window) || !framed(window))
        return false;
    QTest::qWait(300);
    return true;
}

QString xProperty(const QWidget& window, const QString& name) {
    return xprop({QStringLiteral("-id"), QString::number(window.winId()), name});
}

// ICCCM's WM_STATE as the window manager keeps it: "Normal" or "Iconic".
QString wmState(const QWidget& window) {
    const QRegularExpression state(QStringLiteral("window state: (\\w+)"));
    return state.match(xProperty(window, QStringLiteral("WM_STATE"))).captured(1);
}

// The X windows of the top-level windows in stacking order, bottom first.
QList<quint64> stacking() {
    const QString out = xprop({QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QList<quint64> ids;
    const QRegularExpression id(QStringLiteral("0x[0-9a-f]+"));
    for (auto it = id.globalMatch(out.section(QLatin1Char('#'), 1)); it.hasNext();)
        ids << it.next().captured().toULongLong(nullptr, 16);
    return ids;
}

}  // namespace

class WindowManagerTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (xvfb-run) and the xcb platform");
        QStandardPaths::setTestModeEnabled(true);
        m_openbox.start(QStringLiteral("openbox"), {});
        QVERIFY(m_openbox.waitForStarted());
        QVERIFY(QTest::qWaitFor(
            [] { return xprop({QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")}).contains(
                     QStringLiteral("window id")); },
            10000));
        // The manager frames windows once it has read its configuration, a while after it took the screen;
        // a window mapped before stays unframed.
        QTest::qWait(2000);
        QWidget first;
        first.resize(100, 100);
        first.show();
        QVERIFY(framed(first));
    }

    void cleanupTestCase() {
        m_openbox.terminate();
        m_openbox.waitForFinished(5000);
    }

    // The window opens where and as large as it closed, start after start; stored bounds that lie off the
    // screen bring it back onto it.
    void boundsStayPutFromStartToStart_data() {
        QTest::addColumn<QRect>("stored");
        QTest::addColumn<QRect>("shown");
        QTest::newRow("default") << QRect(50, 50, 549, 300) << QRect(50, 50, 549, 300);
        QTest::newRow("elsewhere") << QRect(200, 120, 700, 420) << QRect(200, 120, 700, 420);
        QTest::newRow("title above the screen") << QRect(47, -10, 555, 375) << QRect(47, 0, 555, 375);
        QTest::newRow("right of the screen") << QRect(2000, 100, 549, 300) << QRect(1280 - 549, 100, 549, 300);
    }

    void boundsStayPutFromStartToStart() {
        QFETCH(QRect, stored);
        QFETCH(QRect, shown);
        WindowMachine m;
        SettingsModel settings = m.store->LoadSettings();
        settings.Left = stored.x();
        settings.Top = stored.y();
        settings.Width = stored.width();
        settings.Height = stored.height();
        m.store->SaveSettings(settings);
        for (int start = 1; start <= 3; ++start) {
            auto w = m.window();
            QVERIFY(showFramed(*w));
            QCOMPARE(w->frameGeometry(), shown);
            w->close();
            const SettingsModel saved = m.store->LoadSettings();
            QCOMPARE(QRect(saved.Left, saved.Top, saved.Width, saved.Height), shown);
        }
    }

    // A box over the progress window, which stays on top of other windows, is stacked above it.
    void boxOverTheProgressWindowIsOnTop() {
        QWidget main;
        main.resize(549, 300);
        QVERIFY(showFramed(main));
        NoMainWindow controls;
        TForm3 progress(controls, &main);
        QVERIFY(showFramed(progress));
        QMessageBox* box = new QMessageBox(QMessageBox::Critical, QStringLiteral("Scrubline"),
                                           QStringLiteral("The archive cannot be read"), QMessageBox::Ok, &progress);
        box->setAttribute(Qt::WA_DeleteOnClose);
        box->open();
        QVERIFY(showFramed(*box));
        const QList<quint64> order = stacking();
        QVERIFY(order.contains(box->winId()));
        QVERIFY(order.contains(progress.winId()));
        QVERIFY(order.indexOf(box->winId()) > order.indexOf(progress.winId()));
        box->close();
    }

    // The entry wizard, the progress, statistics and extract windows over the main window, made as the main
    // window makes them. The window manager takes each for a dialog of the main window: it offers neither
    // maximising nor resizing and refuses a request to maximise. Openbox keeps minimising for every dialog
    // and minimises a dialog with the window it belongs to; then the main window is never left on the screen,
    // blocked by a dialog out of sight, and both come back together.
    void dialogsBelongToTheMainWindow_data() {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("entry wizard") << QStringLiteral("wizard");
        QTest::newRow("progress window") << QStringLiteral("progress");
        QTest::newRow("statistics window") << QStringLiteral("statistics");
        QTest::newRow("extract dialog") << QStringLiteral("extract");
    }

    void dialogsBelongToTheMainWindow() {
        QFETCH(QString, dialog);
        WindowMachine m;
        auto main = m.window();
        QVERIFY(showFramed(*main));

        scrubline::FileIconProvider icons;
        scrubline::SetupTableModel entries(icons, nullptr);
        scrubline::SystemWizardDialogs dialogs;
        scrubline::StatCounters counters{QStringLiteral("03/05/24")};
        scrubline::Statistics statistics(counters, m.locale, m.clock);
        const scrubline::ExtractFolders folders(*m.fileSystem);
        std::unique_ptr<QDialog> owned;
        QDialog* window = nullptr;
        if (dialog == QLatin1String("wizard"))
            window = (owned = std::make_unique<scrubline::TForm2>(
                          scrubline::EntryWizardHost{entries, std::nullopt, true, main->frameGeometry(), true,
                                                     *m.fileSystem, dialogs, {}},
                          main.get()))
                         .get();
        else if (dialog == QLatin1String("progress"))
            window = main->progressWindow();
        else if (dialog == QLatin1String("statistics"))
            window = (owned = std::make_unique<scrubline::TForm4>(statistics, main->frameGeometry(), main.get())).get();
        else
            window = (owned = std::make_unique<scrubline::TDeArchive>(
                          QStringLiteral("SL1.zip"), QString(), folders, [](int, const QString&) {},
                          [](const QString&) {}, main->frameGeometry(), main.get()))
                         .get();
        QVERIFY(showFramed(*window));

        QVERIFY2(xProperty(*window, QStringLiteral("_NET_WM_WINDOW_TYPE"))
                     .contains(QLatin1String("= _NET_WM_WINDOW_TYPE_DIALOG")),
                 qPrintable(xProperty(*window, QStringLiteral("_NET_WM_WINDOW_TYPE"))));
        const QString owner = xProperty(*window, QStringLiteral("WM_TRANSIENT_FOR"));
        QVERIFY2(owner.section(QLatin1Char('#'), 1).trimmed().toULongLong(nullptr, 16) == main->winId(),
                 qPrintable(owner));
        const QString allowed = xProperty(*window, QStringLiteral("_NET_WM_ALLOWED_ACTIONS"));
        QVERIFY2(allowed.contains(QLatin1String("_NET_WM_ACTION_CLOSE")), qPrintable(allowed));
        QVERIFY2(!allowed.contains(QLatin1String("_NET_WM_ACTION_MAXIMIZE")), qPrintable(allowed));
        QVERIFY2(!allowed.contains(QLatin1String("_NET_WM_ACTION_RESIZE")), qPrintable(allowed));

        const QRect frame = window->frameGeometry();
        window->showMaximized();
        QTest::qWait(500);
        QCOMPARE(window->frameGeometry(), frame);
        QVERIFY(!xProperty(*window, QStringLiteral("_NET_WM_STATE")).contains(QLatin1String("MAXIMIZED")));

        window->showMinimized();
        QTRY_COMPARE(wmState(*window), QStringLiteral("Iconic"));
        QTRY_COMPARE(wmState(*main), QStringLiteral("Iconic"));
        QTRY_VERIFY(main->isMinimized());
        // Maps the main window again, as a task bar's click on it does.
        main->showNormal();
        QTRY_COMPARE(wmState(*main), QStringLiteral("Normal"));
        QTRY_COMPARE(wmState(*window), QStringLiteral("Normal"));
        QVERIFY(window->isVisible());
        window->hide();
    }

private:
    QProcess m_openbox;
};

QTEST_MAIN(WindowManagerTest)
#include "window_manager_test.moc"
