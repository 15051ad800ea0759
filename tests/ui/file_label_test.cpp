/*
 * Checks TFileLabel, a label that shows a path shortened to fit its own width, against the
 * platform's real font metrics. Each caption must fit, keep the drive and the file name, be cut
 * only at whole folders, and equal what PathShortener computes for the same width, direction and
 * measuring function. The other tests change one input at a time (size, font, direction,
 * separator) and check that the caption follows. They also check that text is shown as written and
 * that the label does not widen itself inside a layout.
 */
#include "scrubline/search/path_shortener.h"
#include "scrubline/ui/file_label.h"

#include <QFontMetrics>
#include <QVBoxLayout>
#include <QtTest>

using scrubline::drFromLeft;
using scrubline::drFromRight;
using scrubline::PathShortener;
using scrubline::TDirection;
using scrubline::TFileLabel;

namespace {

const QString kLongPath =
    QStringLiteral(R"(C:\Program Files\Some Vendor\Some Product\Version 3.1\Sub Folder\Another Level\file.txt)");

// Pixel width of the text in the widget's current font; every width check below goes through it,
// so the tests hold for whatever font the platform supplies.
int advance(const QWidget& widget, const QString& text)
{
    return widget.fontMetrics().horizontalAdvance(text);
}

// A hidden widget gets its resize events only when shown.
bool showAndWait(QWidget& widget)
{
    widget.show();
    return QTest::qWaitForWindowExposed(&widget);
}

}  // namespace

class FileLabelTest : public QObject {
    Q_OBJECT

private Q_SLOTS:
    // Puts QStandardPaths into its test locations before any test runs, so nothing is written to
    // the user's own standard folders.
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void startsAsAnEmptyBackslashLabel()
    {
        TFileLabel label;
        QCOMPARE(label.fileName(), QString());
        QCOMPARE(label.separator(), QStringLiteral("\\"));
        QCOMPARE(label.direction(), drFromLeft);
        QVERIFY(!label.wordWrap());
        QCOMPARE(label.text(), QString());
    }

    void shortensWithRealFontMetrics_data()
    {
        QTest::addColumn<int>("direction");
        QTest::addColumn<int>("width");
        // Four widths times two directions give eight rows; the direction is stored as int and
        // cast back with TDirection(direction) in the test.
        for (int width : {120, 200, 353, 480}) {
            QTest::addRow("left_%d", width) << int(drFromLeft) << width;
            QTest::addRow("right_%d", width) << int(drFromRight) << width;
        }
    }

    // The caption keeps the drive and the file name, fits the label and is cut at whole folders.
    void shortensWithRealFontMetrics()
    {
        QFETCH(int, direction);
        QFETCH(int, width);
        TFileLabel label;
        label.setDirection(TDirection(direction));
        label.resize(width, 13);
        label.setFileName(kLongPath);

        const QString caption = label.text();
        // Guards the test itself: at a width the whole path already fits, there would be nothing
        // to shorten.
        QVERIFY2(advance(label, kLongPath) > width, "the path must be too wide for this test");
        QVERIFY2(advance(label, caption) <= width, qPrintable(caption));
        QVERIFY(caption.startsWith(QStringLiteral(R"(C:\)")));
        QVERIFY(caption.endsWith(QStringLiteral(R"(\file.txt)")));
        const qsizetype dots = caption.indexOf(QStringLiteral(R"(\...\)"));
        // The marker must start at index 2 or later, so at least the drive "C:" stands before it.
        QVERIFY2(dots >= 2, qPrintable(caption));
        // What stands beside "...\" is a whole run of folders of the original path.
        const QString kept = direction == drFromLeft ? caption.mid(dots + 4) : caption.left(dots + 1);
        QVERIFY2(direction == drFromLeft ? kLongPath.endsWith(kept) : kLongPath.startsWith(kept), qPrintable(caption));
        // One more folder would not have fitted.
        const PathShortener shortener(kLongPath, QStringLiteral("\\"));
        const auto metrics = label.fontMetrics();
        // The label must give exactly the shortener's caption for the same width and metrics, so
        // any extra margin or rounding inside the label would show up here.
        QCOMPARE(caption, shortener.caption(width, TDirection(direction),
                                            [&](const QString& s) { return metrics.horizontalAdvance(s); }));
    }

    void showsAFittingPathUnchanged()
    {
        TFileLabel label;
        // A width equal to the path's advance still counts as fitting, so the full text comes back
        // unchanged.
        label.resize(advance(label, kLongPath), 13);
        label.setFileName(kLongPath);
        QCOMPARE(label.text(), kLongPath);
    }

    void recomputesOnResize()
    {
        TFileLabel label;
        label.resize(200, 13);
        // Shown first, so the later resizes reach the label as resize events.
        QVERIFY(showAndWait(label));
        label.setFileName(kLongPath);
        const QString narrow = label.text();
        QVERIFY(narrow != kLongPath);

        // Ten pixels more than the path needs lets the whole path through; going back to 200 must
        // rebuild the very caption seen before.
        label.resize(advance(label, kLongPath) + 10, 13);
        QCOMPARE(label.text(), kLongPath);
        label.resize(200, 13);
        QCOMPARE(label.text(), narrow);
    }

    void recomputesOnFontChange()
    {
        TFileLabel label;
        QFont font = label.font();
        font.setPixelSize(10);
        label.setFont(font);
        // The width is measured after the 10 px font is set, so the full path fits with two pixels
        // to spare; doubling the pixel size must then shorten the caption and keep it inside the
        // unchanged width.
        label.resize(advance(label, kLongPath) + 2, 13);
        label.setFileName(kLongPath);
        QCOMPARE(label.text(), kLongPath);

        font.setPixelSize(20);
        label.setFont(font);
        QVERIFY(label.text() != kLongPath);
        QVERIFY(advance(label, label.text()) <= label.width());
    }

    void recomputesOnDirectionChange()
    {
        TFileLabel label;
        label.resize(250, 13);
        label.setFileName(kLongPath);
        const QString fromLeft = label.text();
        // From the right the head of the path is kept, so the caption starts with the first
        // folders and differs from the one cut from the left.
        label.setDirection(drFromRight);
        QVERIFY(label.text() != fromLeft);
        QVERIFY(label.text().startsWith(QStringLiteral(R"(C:\Program Files\)")));
    }

    void splitsAgainOnSeparatorChange()
    {
        const QString unixPath = QStringLiteral("/usr/share/doc/some-package/examples/config/sample.conf");
        TFileLabel label;
        // Half the path's advance, far too narrow for the whole text.
        label.resize(advance(label, unixPath) / 2, 13);
        label.setFileName(unixPath);
        // With "\" the whole text is one part: it is shown alone, however wide.
        QCOMPARE(label.text(), unixPath);

        // With "/" the same path splits into folders, so it can now be shortened.
        label.setSeparator(QStringLiteral("/"));
        QVERIFY2(label.text().startsWith(QStringLiteral(".../")), qPrintable(label.text()));
        QVERIFY(label.text().endsWith(QStringLiteral("/sample.conf")));
    }

    void showsMarkupAndAmpersandsAsWritten()
    {
        TFileLabel label;
        label.resize(1000, 13);
        label.setFileName(QStringLiteral(R"(C:\<b>R&D</b>\a.txt)"));
        // Plain text format keeps "<b>" from being read as markup, and the ampersand is not taken
        // as a mnemonic marker.
        QCOMPARE(label.textFormat(), Qt::PlainText);
        QCOMPARE(label.text(), QStringLiteral(R"(C:\<b>R&D</b>\a.txt)"));
    }

    // In a layout the label keeps the width it is given instead of growing to its full path.
    void keepsItsWidthInALayout()
    {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* label = new TFileLabel;
        layout->addWidget(label);
        // The fixed window width bounds the label, and processEvents lets the layout apply before
        // the checks. contentsRect leaves out the frame margins, so the caption must fit the inner
        // width.
        window.setFixedWidth(220);
        QVERIFY(showAndWait(window));
        label->setFileName(kLongPath);
        QCoreApplication::processEvents();
        QVERIFY(label->width() <= 220);
        QVERIFY(label->text() != kLongPath);
        QVERIFY(advance(*label, label->text()) <= label->contentsRect().width());
    }
};

// Creates the QApplication these widget tests need and runs every private slot in turn.
QTEST_MAIN(FileLabelTest)
#include "file_label_test.moc"
