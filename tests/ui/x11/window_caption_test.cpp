// Window captions as the X server holds them, read back with xprop: the program's set-up must leave
// every caption exactly as the window gives it. Run under xvfb-run with the xcb platform.
#include "common/clock.h"
#include "common/drive_map.h"
#include "common/locale_info.h"
#include "common/posix/host_file_system.h"
#include "scrubline/disposal/extract_folders.h"
#include "scrubline/disposal/statistics.h"
#include "scrubline/ui/application_setup.h"
#include "scrubline/ui/de_archive.h"
#include "scrubline/ui/entry_wizard.h"
#include "scrubline/ui/file_icon_provider.h"
#include "scrubline/ui/main_window_controls.h"
#include "scrubline/ui/progress_window.h"
#include "scrubline/ui/setup_table_model.h"
#include "scrubline/ui/stats_window.h"
#include "scrubline/ui/wizard_dialogs.h"

#include <QApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QTest>
#include <QWidget>

#include <memory>

namespace {

// The progress window needs a main window only while work is shown.
class NoMainWindow final : public scrubline::MainWindowControls {
public:
    // These stubs give TForm3 an empty status text and a fixed 549×300 frame, and ignore every
    // command. That is enough for a progress window that does no work.
    QString statusPanel1Text() const override { return QString(); }
    QRect windowFrame() const override { return QRect(0, 0, 549, 300); }
    void disableDisposalCommands() override {}
    void SetMainControls(bool) override {}
    void EBAbortClick() override {}
};

}  // namespace

class WindowCaptionTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() {
        // xprop reads X window properties, so other platforms skip the whole test.
        // setUpApplication runs once before all rows, because it is the set-up that must leave
        // captions untouched.
        if (QGuiApplication::platformName() != QLatin1String("xcb"))
            QSKIP("needs an X server (xvfb-run) and the xcb platform");
        scrubline::setUpApplication();
    }

    void captionReachesTheDesktopUnchanged_data() {
        QTest::addColumn<QString>("caption");
        QTest::newRow("main window") << QStringLiteral("Scrubline");
        // The rows cover an ellipsis and a date with slashes, the characters a caption is most
        // likely to lose.
        QTest::newRow("progress window searching") << QStringLiteral("Searching for...");
        QTest::newRow("progress window archiving") << QStringLiteral("Archiving...");
        QTest::newRow("statistics window") << QStringLiteral("Stats since 06/12/24");
        QTest::newRow("help window") << QStringLiteral("Scrubline Help");
    }

    void captionReachesTheDesktopUnchanged() {
        QFETCH(QString, caption);
        // A plain QWidget carries each caption, so only the application set-up could change it.
        QWidget window;
        window.setWindowTitle(caption);
        window.resize(200, 100);
        window.show();
        // Waiting for exposure ensures the window is mapped on the X server before xprop queries
        // its id.
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QProcess xprop;
        // Both names are requested, but only the UTF-8 _NET_WM_NAME line is compared.
        xprop.start(QStringLiteral("xprop"),
                    {QStringLiteral("-id"), QString::number(window.winId()), QStringLiteral("_NET_WM_NAME"),
                     QStringLiteral("WM_NAME")});
        QVERIFY(xprop.waitForFinished(10000));
        const QString out = QString::fromUtf8(xprop.readAllStandardOutput());
        // MultilineOption makes ^ and $ match at each line of xprop's output. The greedy group
        // takes everything between the first and the last quote of the _NET_WM_NAME line.
        const QRegularExpression name(QStringLiteral("^_NET_WM_NAME\\(UTF8_STRING\\) = \"(.*)\"$"),
                                      QRegularExpression::MultilineOption);
        const QRegularExpressionMatch match = name.match(out);
        QVERIFY2(match.hasMatch(), qPrintable(out));
        QCOMPARE(match.captured(1), caption);
    }

    // The entry wizard, the progress, statistics and extract windows are dialogs: they ask the window manager
    // for a title bar without minimise and maximise buttons, in the decorations as in the functions, and
    // their close box works.
    void dialogsHaveNoMinimiseOrMaximiseButtons_data() {
        QTest::addColumn<QString>("dialog");
        QTest::newRow("entry wizard") << QStringLiteral("wizard");
        QTest::newRow("progress window") << QStringLiteral("progress");
        QTest::newRow("statistics window") << QStringLiteral("statistics");
        QTest::newRow("extract dialog") << QStringLiteral("extract");
    }

    void dialogsHaveNoMinimiseOrMaximiseButtons() {
        QFETCH(QString, dialog);
        // An empty drive map is enough here, since building these dialogs needs a file system but
        // touches no drive.
        common::DriveMap drives;
        const common::HostFileSystem files(drives);
        scrubline::FileIconProvider icons;
        scrubline::SetupTableModel entries(icons, nullptr);
        scrubline::SystemWizardDialogs dialogs;
        NoMainWindow mainWindow;
        scrubline::StatCounters counters;
        const common::LocaleInfo locale(QStringLiteral("MM/dd/yy"), QStringLiteral(","), QStringLiteral("AM"),
                                        QStringLiteral("PM"), QStringLiteral("."));
        const common::SystemClock clock;
        scrubline::Statistics statistics(counters, locale, clock);
        const scrubline::ExtractFolders folders(files);
        // Each row builds one dialog type behind a QDialog pointer, and any name not matched
        // earlier falls through to the extract dialog.
        std::unique_ptr<QDialog> window;
        if (dialog == QLatin1String("wizard"))
            window = std::make_unique<scrubline::TForm2>(
                scrubline::EntryWizardHost{entries, std::nullopt, true, QRect(0, 0, 549, 300), true, files, dialogs, {}},
                nullptr);
        else if (dialog == QLatin1String("progress"))
            window = std::make_unique<scrubline::TForm3>(mainWindow);
        else if (dialog == QLatin1String("statistics"))
            window = std::make_unique<scrubline::TForm4>(statistics, QRect(0, 0, 549, 300));
        else
            window = std::make_unique<scrubline::TDeArchive>(
                QStringLiteral("SL1.zip"), QString(), folders, [](int, const QString&) {}, [](const QString&) {},
                QRect(0, 0, 549, 300), nullptr);
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window.get()));
        QProcess xprop;
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-id"), QString::number(window->winId()),
                                              QStringLiteral("_MOTIF_WM_HINTS")});
        QVERIFY(xprop.waitForFinished(10000));
        const QString out = QString::fromUtf8(xprop.readAllStandardOutput());
        // flags, functions, decorations, input mode, status
        const QRegularExpression hints(QStringLiteral("= (0x[0-9a-f]+|\\d+), (0x[0-9a-f]+|\\d+), (0x[0-9a-f]+|\\d+)"));
        const QRegularExpressionMatch match = hints.match(out);
        QVERIFY2(match.hasMatch(), qPrintable(out));
        // Base 0 lets toUInt accept both the "0x" hexadecimal and the decimal forms the pattern
        // allows.
        const uint flags = match.captured(1).toUInt(nullptr, 0);
        const uint functions = match.captured(2).toUInt(nullptr, 0);
        const uint decorations = match.captured(3).toUInt(nullptr, 0);
        // The flags bits say whether the functions and decorations fields are filled in at all. A
        // set All bit would invert the meaning of the other bits, so it must be clear together
        // with minimise and maximise.
        constexpr uint kFunctionsGiven = 1, kDecorationsGiven = 2;
        constexpr uint kFunctionAll = 1, kFunctionMinimise = 8, kFunctionMaximise = 16;
        constexpr uint kDecorationAll = 1, kDecorationMinimise = 32, kDecorationMaximise = 64;
        QVERIFY2(flags & kFunctionsGiven, qPrintable(out));
        QVERIFY2(!(functions & (kFunctionAll | kFunctionMinimise | kFunctionMaximise)), qPrintable(out));
        QVERIFY2(flags & kDecorationsGiven, qPrintable(out));
        QVERIFY2(!(decorations & (kDecorationAll | kDecorationMinimise | kDecorationMaximise)), qPrintable(out));
        // A decorations field of zero would ask for no title bar at all, so at least one other bit
        // must remain set.
        QVERIFY2(decorations != 0, qPrintable(out));
        // Closing through the close box must hide the dialog and reject it. The wizard must add no
        // entry on the way out.
        window->close();
        QVERIFY(!window->isVisible());
        QCOMPARE(window->result(), int(QDialog::Rejected));
        QCOMPARE(entries.rowCount(), 0);
    }
};

QTEST_MAIN(WindowCaptionTest)
#include "window_caption_test.moc"
