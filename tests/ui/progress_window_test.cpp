#include "scrubline/ui/file_label.h"
#include "scrubline/ui/main_window_controls.h"
#include "scrubline/ui/progress_animation.h"
#include "scrubline/ui/progress_window.h"

#include <QDir>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtTest>

using scrubline::MainWindowControls;
using scrubline::ProgressAnimation;
using scrubline::TFileLabel;
using scrubline::TForm3;

namespace {

// Stands in for the main window: records what the progress window asks of it.
class StandInMainWindow : public MainWindowControls {
public:
    // Read when the window is shown; its exact text picks the mode.
    QString statusPanel1Text() const override { return panel1; }
    QRect windowFrame() const override { return frame; }
    // Only ever cleared, so a test can see that the commands stay off after the window goes.
    void disableDisposalCommands() override { disposalEnabled = false; }
    void SetMainControls(bool enabled) override { controlsEnabled = enabled; }
    // Counts abort requests; each way of pressing Cancel must add exactly one.
    void EBAbortClick() override { ++aborts; }

    QString panel1 = QStringLiteral("Searching!!");
    QRect frame{100, 80, 640, 480};
    bool disposalEnabled = true;
    bool controlsEnabled = true;
    int aborts = 0;
};

// Returns whether the window was exposed in time; tests wrap it in QVERIFY, so a window that never
// appears fails there rather than later.
bool showAndWait(QWidget& widget)
{
    widget.show();
    return QTest::qWaitForWindowExposed(&widget);
}

// Draws one chosen frame of one kind without playing, so two pictures differ only by what the
// arguments change.
QImage picture(ProgressAnimation& animation, ProgressAnimation::Kind kind, int frame)
{
    animation.setKind(kind);
    animation.setFrame(frame);
    return animation.grab().toImage();
}

}  // namespace

class ProgressWindowTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Test mode points the standard paths at test-only folders, so nothing of the user's own is
    // read or written.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void isBuiltAsTheFixedProgressWindow()
    {
        StandInMainWindow main;
        TForm3 form(main);
        QCOMPARE(form.size(), QSize(373, 135));
        QVERIFY(form.windowFlags() & Qt::WindowStaysOnTopHint);
        QVERIFY(!(form.windowFlags() & Qt::WindowMinimizeButtonHint));
        QVERIFY(!(form.windowFlags() & Qt::WindowMaximizeButtonHint));
        QCOMPARE(form.cursor().shape(), Qt::WaitCursor);
        QCOMPARE(form.button1()->text(), QStringLiteral("Cancel"));
        QVERIFY(form.button1()->isDefault());
        // Both labels start as twelve spaces rather than empty.
        QCOMPARE(form.label3()->text(), QString(12, u' '));
        QCOMPARE(form.label2()->text(), QString(12, u' '));
        QCOMPARE(form.status()->separator(), QStringLiteral("\\"));
        QCOMPARE(form.status()->direction(), scrubline::drFromLeft);
        QCOMPARE(form.status()->geometry(), QRect(8, 80, 353, 13));
        QCOMPARE(form.progressBar1()->minimum(), 0);
        QCOMPARE(form.progressBar1()->maximum(), 100);
        // Until the window is shown, the animation is stopped and rests on frame 23.
        QVERIFY(!form.animate1()->isPlaying());
        QCOMPARE(form.animate1()->frame(), 23);
        // Every control lies inside the client area.
        for (QWidget* control : form.findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            QVERIFY2(form.rect().contains(control->geometry()), qPrintable(control->objectName()));
    }

    void showsTheModeOfStatusPanel1_data()
    {
        QTest::addColumn<QString>("panel1");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<int>("animation");
        // The mode follows the exact panel text; any other text, including a finished search,
        // falls back to the search mode.
        QTest::newRow("search") << "Searching!!" << "Searching for..." << int(ProgressAnimation::FindFile);
        QTest::newRow("archive") << "Adding to archive..." << "Archiving..." << int(ProgressAnimation::CopyFiles);
        QTest::newRow("extract") << "Extracting files..." << "Extracting..." << int(ProgressAnimation::CopyFile);
        QTest::newRow("other") << "Search Finished!!" << "Searching for..." << int(ProgressAnimation::FindFile);
        // The same words in a different case still fall back, so the match is case-sensitive.
        QTest::newRow("case_differs") << "adding to archive..." << "Searching for..." << int(ProgressAnimation::FindFile);
    }

    void showsTheModeOfStatusPanel1()
    {
        QFETCH(QString, panel1);
        QFETCH(QString, caption);
        QFETCH(int, animation);
        StandInMainWindow main;
        TForm3 form(main);
        // A mode left from an earlier show must not stick.
        main.panel1 = QStringLiteral("Adding to archive...");
        QVERIFY(showAndWait(form));
        form.hide();

        // Only now is the text under test set; the window must read it again on this show.
        main.panel1 = panel1;
        QVERIFY(showAndWait(form));
        QCOMPARE(form.windowTitle(), caption);
        // Kinds are compared as ints because the data column holds them as int.
        QCOMPARE(int(form.animate1()->kind()), animation);
        QVERIFY(form.animate1()->isPlaying());
        QVERIFY(form.animate1()->isVisible());
    }

    // Showing resets the phase line and the bar but keeps the title and path the caller set.
    void showResetsPhaseAndBar()
    {
        StandInMainWindow main;
        TForm3 form(main);
        form.label3()->setText(QStringLiteral("C:\\Windows\\*.tmp"));
        form.status()->setFileName(QStringLiteral("C:\\Windows\\a.tmp"));
        form.label2()->setText(QStringLiteral("Adding files..."));
        // A custom range and value, so the reset back to 0 out of 100 can be seen.
        form.progressBar1()->setRange(0, 7);
        form.progressBar1()->setValue(5);

        QVERIFY(showAndWait(form));
        QCOMPARE(form.label2()->text(), QString());
        QCOMPARE(form.label3()->text(), QStringLiteral("C:\\Windows\\*.tmp"));
        QCOMPARE(form.status()->fileName(), QStringLiteral("C:\\Windows\\a.tmp"));
        QCOMPARE(form.progressBar1()->value(), 0);
        QCOMPARE(form.progressBar1()->maximum(), 100);
        // Showing also gives focus to the Cancel button.
        QCOMPARE(QApplication::focusWidget(), form.button1());
    }

    // The main window's panels and menus are off while shown; the disposal commands stay off after.
    void disablesTheMainWindowWhileShown_data()
    {
        QTest::addColumn<bool>("byCloseBox");
        QTest::newRow("hide") << false;
        QTest::newRow("close_box") << true;
    }

    void disablesTheMainWindowWhileShown()
    {
        QFETCH(bool, byCloseBox);
        StandInMainWindow main;
        TForm3 form(main);
        QVERIFY(showAndWait(form));
        QVERIFY(!main.controlsEnabled);
        QVERIFY(!main.disposalEnabled);
        QVERIFY(form.animate1()->isPlaying());

        // close() returning true means the window accepted the close box; the outcome must match a
        // plain hide.
        if (byCloseBox)
            QVERIFY(form.close());
        else
            form.hide();
        QVERIFY(!form.isVisible());
        // The controls come back but disposal stays off, and closing sends no abort.
        QVERIFY(main.controlsEnabled);
        QVERIFY(!main.disposalEnabled);
        QVERIFY(!form.animate1()->isPlaying());
        QCOMPARE(main.aborts, 0);
    }

    void stopsTheWorkWithoutClosing_data()
    {
        QTest::addColumn<QString>("how");
        QTest::newRow("click") << "click";
        QTest::newRow("enter") << "enter";
        QTest::newRow("return") << "return";
        QTest::newRow("escape") << "escape";
        QTest::newRow("escape_to_window") << "escape_to_window";
    }

    void stopsTheWorkWithoutClosing()
    {
        QFETCH(QString, how);
        StandInMainWindow main;
        TForm3 form(main);
        QVERIFY(showAndWait(form));
        // The last case sends Escape to the window itself rather than to the button.
        if (how == QLatin1String("click"))
            QTest::mouseClick(form.button1(), Qt::LeftButton);
        else if (how == QLatin1String("enter"))
            QTest::keyClick(form.button1(), Qt::Key_Enter);
        else if (how == QLatin1String("return"))
            QTest::keyClick(form.button1(), Qt::Key_Return);
        else if (how == QLatin1String("escape"))
            QTest::keyClick(form.button1(), Qt::Key_Escape);
        else
            QTest::keyClick(&form, Qt::Key_Escape);
        // Each way aborts once, yet the window stays up and the main window stays disabled.
        QCOMPARE(main.aborts, 1);
        QVERIFY(form.isVisible());
        QVERIFY(!main.controlsEnabled);
    }

    void centresOverTheMainWindow_data()
    {
        QTest::addColumn<QRect>("mainFrame");
        QTest::addColumn<QPoint>("expected");
        // Worked case: (640 - 373) / 2 = 133 and (480 - 135) / 2 = 172 in integer division.
        QTest::newRow("even") << QRect(100, 80, 640, 480) << QPoint(100 + 133, 80 + 172);
        // One spare pixel in each direction halves to 0, so the window sits on the main frame's
        // corner.
        QTest::newRow("odd_halves_down") << QRect(10, 10, 374, 136) << QPoint(10, 10);
        // (800 - 373) / 2 = 213 and (600 - 135) / 2 = 232.
        QTest::newRow("elsewhere") << QRect(900, 500, 800, 600) << QPoint(900 + 213, 500 + 232);
        // Smaller than the progress window: -273 / 2 is -136 (toward zero), not -137.
        QTest::newRow("smaller_main") << QRect(500, 400, 100, 100) << QPoint(500 - 136, 400 - 17);
    }

    void centresOverTheMainWindow()
    {
        QFETCH(QRect, mainFrame);
        QFETCH(QPoint, expected);
        // First the pure arithmetic, against the fixed 373 by 135 size.
        QCOMPARE(TForm3::centredOver(mainFrame, QSize(373, 135)), expected);

        StandInMainWindow main;
        main.frame = mainFrame;
        TForm3 form(main);
        QVERIFY(showAndWait(form));
        // Then a real show, using the size of the frame as placed, which includes any window
        // decoration, so the check holds whatever size the decoration is.
        QCOMPARE(TForm3::centredOver(mainFrame, form.frameGeometry().size()), form.frameGeometry().topLeft());
    }

    // Each animation moves from frame to frame, and the three differ.
    void drawsThreeMovingAnimations()
    {
        ProgressAnimation animation;
        // A fixed size, so every picture is drawn on the same area.
        animation.resize(48, 50);
        const QImage find = picture(animation, ProgressAnimation::FindFile, 0);
        const QImage copyMany = picture(animation, ProgressAnimation::CopyFiles, 0);
        const QImage copyOne = picture(animation, ProgressAnimation::CopyFile, 0);
        QVERIFY(find != copyMany);
        QVERIFY(copyMany != copyOne);
        QVERIFY(find != copyOne);
        // Frame 6 must differ from frame 0 for each kind, so none of them is a still picture.
        QVERIFY(picture(animation, ProgressAnimation::FindFile, 6) != find);
        QVERIFY(picture(animation, ProgressAnimation::CopyFiles, 6) != copyMany);
        QVERIFY(picture(animation, ProgressAnimation::CopyFile, 6) != copyOne);

        animation.setKind(ProgressAnimation::CopyFile);
        animation.play();
        const int before = animation.frame();
        // QTRY_VERIFY keeps processing events until the frame moves or the timeout passes, so
        // playing must advance the frames on its own.
        QTRY_VERIFY(animation.frame() != before);
        animation.stop();
    }

    void savesAScreenshot()
    {
        StandInMainWindow main;
        TForm3 form(main);
        QVERIFY(showAndWait(form));
        form.label3()->setText(QStringLiteral("C:\\Windows\\*.tmp"));
        form.status()->setFileName(
            QStringLiteral("C:\\Windows\\Temporary Internet Files\\Content.IE5\\Cache Folder\\Deep\\old-page.tmp"));
        form.progressBar1()->setValue(40);
        form.label2()->setText(QStringLiteral("Adding files..."));
        form.animate1()->setFrame(5);

        // The folder must exist before saving, since QImage::save does not create it.
        QVERIFY(QDir().mkpath(QStringLiteral(SCREENSHOT_DIR)));
        const QString file = QStringLiteral(SCREENSHOT_DIR "/progress_window.png");
        const QImage shot = form.grab().toImage();
        // The grab is in device pixels, so the expected size is scaled by the ratio to hold on
        // high-density screens.
        QCOMPARE(shot.size(), QSize(373, 135) * shot.devicePixelRatio());
        QVERIFY(shot.save(file));
        QVERIFY(QFileInfo(file).size() > 0);
    }
};

QTEST_MAIN(ProgressWindowTest)
#include "progress_window_test.moc"
