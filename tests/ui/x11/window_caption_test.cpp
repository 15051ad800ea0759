// Window captions as the X server holds them, read back with xprop: the program's set-up must leave
// every caption exactly as the window gives it. Run under xvfb-run with the xcb platform.
#include "common/drive_map.h"
#include "common/posix/host_file_system.h"
#include "scrubline/ui/application_setup.h"
#include "scrubline/ui/entry_wizard.h"
#include "scrubline/ui/file_icon_provider.h"
#include "scrubline/ui/setup_table_model.h"
#include "scrubline/ui/wizard_dialogs.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

class WindowCaptionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (xvfb-run) and the xcb platform");
        scrubline::setUpApplication();
    }

    void captionReachesTheDesktopUnchanged_data() {
        QTest::addColumn<QString>("caption");
        QTest::newRow("main window") << QStringLiteral("Scrubline");
        QTest::newRow("progress window searching") << QStringLiteral("Searching for...");
        QTest::newRow("progress window archiving") << QStringLiteral("Archiving...");
        QTest::newRow("statistics window") << QStringLiteral("Stats since 06/12/24");
        QTest::newRow("help window") << QStringLiteral("Scrubline Help");
    }

    void captionReachesTheDesktopUnchanged() {
        QFETCH(QString, caption);
        QWidget window;
        window.setWindowTitle(caption);
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("_NET_WM_NAME"),
                     QStringLiteral("WM_NAME")});
        QVERIFY(xprop.waitForFinished(10000));
        const QString out = QString::fromUtf8(xprop.readAllStandardOutput());
        const QRegularExpression name(QStringLiteral("^_NET_WM_NAME\\(UTF8_STRING\\) = \"(.*)\"$"),
                                      QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = name.match(out);
        QVERIFY2(match.hasMatch(), qPrintable(out));
        QCOMPARE(match.captured(1), caption);
    }

    // The entry wizard asks the window manager for a title bar without minimise and maximise buttons, in
    // the decorations as in the functions, and its close box cancels.
    void wizardHasNoMinimiseOrMaximiseButtons() {
        common::DriveMap drives;
        const common::HostFileSystem files(drives);
        scrubline::FileIconProvider icons;
        scrubline::SetupTableModel entries(icons, nullptr);
        scrubline::SystemWizardDialogs dialogs;
        scrubline::TForm2 wizard(
            scrubline::EntryWizardHost{entries, std::nullopt, true, QRect(0, 0, 549, 300), true, files, dialogs, {}},
            nullptr);
        wizard.show();
        QVERIFY(QTest::qWaitForWindowExposed(&wizard));
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(wizard.winId()),
                                              QStringLiteral("_MOTIF_WM_HINTS")});
        QVERIFY(xprop.waitForFinished(10000));
        const QString out = QString::fromUtf8(xprop.readAllStandardOutput());
        // flags, functions, decorations, input mode, status
        const QRegularExpression hints(QStringLiteral("= (0x[0-9a-f]+|\\d+), (0x[0-9a-f]+|\\d+), (0x[0-9a-f]+|\\d+)"));
        const QRegularExpressionMatch match = hints.match(out);
        QVERIFY2(match.hasMatch(), qPrintable(out));
        const uint flags = match.captured(1).toUInt(nullptr, 0);
        const uint functions = match.captured(2).toUInt(nullptr, 0);
        const uint decorations = match.captured(3).toUInt(nullptr, 0);
        constexpr uint kFunctionsGiven = 1, kDecorationsGiven = 2;
        constexpr uint kFunctionAll = 1, kFunctionMinimise = 8, kFunctionMaximise = 16;
        constexpr uint kDecorationAll = 1, kDecorationMinimise = 32, kDecorationMaximise = 64;
        QVERIFY2(flags & kFunctionsGiven, qPrintable(out));
        QVERIFY2(!(functions & (kFunctionAll | kFunctionMinimise | kFunctionMaximise)), qPrintable(out));
        QVERIFY2(flags & kDecorationsGiven, qPrintable(out));
        QVERIFY2(!(decorations & (kDecorationAll | kDecorationMinimise | kDecorationMaximise)), qPrintable(out));
        QVERIFY2(decorations != 0, qPrintable(out));
        wizard.close();
        QCOMPARE(wizard.result(), int(QDialog::Rejected));
        QCOMPARE(entries.rowCount(), 0);
    }
};

QTEST_MAIN(WindowCaptionTest)
#include "window_caption_test.moc"
