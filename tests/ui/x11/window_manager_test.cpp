// The main window under a real window manager: openbox on a virtual X server, where frames are drawn
// after the window is mapped and placed by the manager's rules. Run under xvfb-run with the xcb platform.
#include "scrubline/ui/main_window_controls.h"
#include "scrubline/ui/progress_window.h"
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

private:
    QProcess m_openbox;
};

QTEST_MAIN(WindowManagerTest)
#include "window_manager_test.moc"
