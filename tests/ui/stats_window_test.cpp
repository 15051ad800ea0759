/*
 * Tests the statistics window TForm4, built from Statistics over a StatCounters record, a
 * LocaleInfo for formatting and a fixed clock for the day count. Helpers read the count and byte
 * labels by name, the bar sets of the chart's first series, and the value texts drawn over the
 * bars, sorted left to right. Two speed buttons switch the chart between counts and bytes, with
 * bytes shown first. Button2 resets the counters in place and Button1 closes the window. The
 * checks cover grouping with different separators, numbers fitting their space, bar colours and
 * positions, centring and the fixed size.
 */
#include "scrubline/disposal/statistics.h"
#include "scrubline/ui/stats_window.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QDir>
#include <QFontMetrics>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QtTest>

#include <algorithm>

using scrubline::StatCounters;
using scrubline::Statistics;
using scrubline::TForm4;

// Lets StatCounters serve as a QTest data column.
Q_DECLARE_METATYPE(StatCounters)

namespace {

class FixedClock final : public common::Clock {
public:
    // Always the same instant, ten days after the start stored in most tests, so titles read "(10
    // days)".
    QDateTime now() const override { return QDateTime(QDate(2024, 3, 15), QTime(10, 30)); }
};

bool showAndWait(QWidget& widget)
{
    widget.show();
    return QTest::qWaitForWindowExposed(&widget);
}

// Label texts in the order of the names given.
QStringList texts(const QWidget& form, const QStringList& names)
{
    QStringList out;
    for (const QString& name : names)
        out << form.findChild<QLabel*>(name)->text();
    return out;
}

// label=value for each bar in order.
QStringList bars(const QWidget& form)
{
    const auto* view = form.findChild<QChartView*>(QStringLiteral("Chart1"));
    // Only the first series is read, and only index 0 of each set, since each set is one bar.
    const auto* series = qobject_cast<QBarSeries*>(view->chart()->series().constFirst());
    QStringList out;
    for (const QBarSet* set : series->barSets())
        out << set->label() + QLatin1Char('=') + QString::number(qint64(set->at(0)));
    return out;
}

// The values written above the bars, left to right.
QList<const QGraphicsSimpleTextItem*> valueTexts(const QWidget& form)
{
    const auto* view = form.findChild<QChartView*>(QStringLiteral("Chart1"));
    QList<const QGraphicsSimpleTextItem*> out;
    // The value texts are direct graphics children of the chart; sorting them by scene x puts them
    // in bar order.
    for (const QGraphicsItem* item : view->chart()->childItems())
        if (const auto* text = dynamic_cast<const QGraphicsSimpleTextItem*>(item))
            out << text;
    std::sort(out.begin(), out.end(), [](auto* a, auto* b) { return a->scenePos().x() < b->scenePos().x(); });
    return out;
}

QStringList valueStrings(const QWidget& form)
{
    QStringList out;
    for (const QGraphicsSimpleTextItem* text : valueTexts(form))
        out << text->text();
    return out;
}

// Per-kind labels for deleted, recycled and archived, then the total: 2, 1 and 0 give 3 in the
// first test.
const QStringList kCounts{"Label6", "Label7", "Label8", "Label13"};
const QStringList kBytes{"Label9", "Label10", "Label11", "Label14"};

}  // namespace

class StatsWindowTest : public QObject {
    Q_OBJECT

    FixedClock m_clock;
    // The second argument is the thousands separator, as the separator test below varies it.
    common::LocaleInfo m_locale{"MM/dd/yy", ",", "AM", "PM", "."};

private Q_SLOTS:
    void initTestCase() { QStandardPaths::setTestModeEnabled(true); }

    void showsTheTotalsAndTheBytesChart()
    {
        // After the start come the counts deleted, recycled and archived, then the bytes in the
        // same order, as the checks below read them.
        StatCounters counters{"03/05/24", 2, 1, 0, 3500, 300, 0};
        Statistics statistics(counters, m_locale, m_clock);
        TForm4 form(statistics, QRect(100, 80, 640, 480));
        QVERIFY(showAndWait(form));

        QCOMPARE(form.windowTitle(), QStringLiteral("Stats since 03/05/24 - (10 days)"));
        QCOMPARE(texts(form, kCounts), QStringList({"2", "1", "0", "3"}));
        QCOMPARE(texts(form, kBytes), QStringList({"3,500", "300", "0", "3,800"}));
        // The bytes chart is the one shown first.
        QCOMPARE(bars(form), QStringList({"Deleted=3500", "Recycled=300", "Archived=0"}));

        QDir().mkpath(QStringLiteral(SCREENSHOT_DIR));
        QVERIFY(form.grab().save(QStringLiteral(SCREENSHOT_DIR "/stats_window.png")));

        // SpeedButton1 switches to counts, SpeedButton2 back to bytes.
        QTest::mouseClick(form.findChild<QToolButton*>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
        QCOMPARE(bars(form), QStringList({"Deleted=2", "Recycled=1", "Archived=0"}));
        QTest::mouseClick(form.findChild<QToolButton*>(QStringLiteral("SpeedButton2")), Qt::LeftButton);
        QCOMPARE(bars(form), QStringList({"Deleted=3500", "Recycled=300", "Archived=0"}));
    }

    void longTotalsFitTheirPlaces_data()
    {
        QTest::addColumn<StatCounters>("counters");
        // Values far past 32-bit range, in both counts and bytes.
        QTest::newRow("tens of gigabytes") << StatCounters{"03/05/24", 123456, 7, 99999, 98765432109LL, 123456789, 0};
        QTest::newRow("terabytes") << StatCounters{"03/05/24", 3, 3, 3, 0, 12345678901234LL, 99999999999999LL};
        // The smallest 32-bit value, stored as a negative count and byte total, must still fit.
        QTest::newRow("negative stored") << StatCounters{"03/05/24", -2147483648LL, 0, 0, -2147483648LL, 0, 0};
    }

    // Every number is shown whole: nothing is cut off at the edge of its label or of its bar's share
    // of the chart.
    void longTotalsFitTheirPlaces()
    {
        QFETCH(StatCounters, counters);
        Statistics statistics(counters, m_locale, m_clock);
        TForm4 form(statistics, QRect(100, 80, 640, 480));
        QVERIFY(showAndWait(form));
        for (const QString& name : kCounts + kBytes) {
            const auto* label = form.findChild<QLabel*>(name);
            QVERIFY2(QFontMetrics(label->font()).horizontalAdvance(label->text()) <= label->contentsRect().width(),
                     qPrintable(name + ": " + label->text()));
        }
        const auto* view = form.findChild<QChartView*>(QStringLiteral("Chart1"));
        // Each of the three bars gets a third of the plot width; a value text wider than that
        // would run into its neighbour.
        const int share = int(view->chart()->plotArea().width()) / 3;
        for (int chart = 0; chart < 2; ++chart) {
            QTest::mouseClick(form.findChild<QToolButton*>(chart == 0 ? QStringLiteral("SpeedButton1")
                                                                      : QStringLiteral("SpeedButton2")),
                              Qt::LeftButton);
            const QList<const QGraphicsSimpleTextItem*> values = valueTexts(form);
            QCOMPARE(values.size(), 3);
            for (const QGraphicsSimpleTextItem* value : values)
                QVERIFY2(QFontMetrics(value->font()).horizontalAdvance(value->text()) <= share,
                         qPrintable(value->text()));
        }
    }

    void barValuesReadAsTheNumbersBesideTheChart_data()
    {
        QTest::addColumn<QString>("separator");
        QTest::addColumn<QStringList>("bytes");
        // Byte totals use the locale's separator in groups of three.
        QTest::newRow("comma") << QStringLiteral(",") << QStringList({"2,500,000", "1,500,000", "1,234,567"});
        QTest::newRow("full stop") << QStringLiteral(".") << QStringList({"2.500.000", "1.500.000", "1.234.567"});
        QTest::newRow("no-break space") << QStringLiteral("\u00a0")
                                        << QStringList({"2\u00a0500\u00a0000", "1\u00a0500\u00a0000",
                                                        "1\u00a0234\u00a0567"});
    }

    // The values on the bars are written as the numbers beside the chart: byte totals grouped with the
    // locale's separator, counts plain; each stands just above its own bar.
    void barValuesReadAsTheNumbersBesideTheChart()
    {
        QFETCH(QString, separator);
        QFETCH(QStringList, bytes);
        const common::LocaleInfo locale(QStringLiteral("MM/dd/yy"), separator, QStringLiteral("AM"),
                                        QStringLiteral("PM"), QStringLiteral("."));
        StatCounters counters{"03/05/24", 1500, 1000, 1234, 2500000, 1500000, 1234567};
        Statistics statistics(counters, locale, m_clock);
        TForm4 form(statistics, QRect(100, 80, 640, 480));
        QVERIFY(showAndWait(form));
        QCOMPARE(valueStrings(form), bytes);
        QCOMPARE(texts(form, kBytes).mid(0, 3), bytes);

        // Just below each value the chart shows the colour of its own bar.
        auto* view = form.findChild<QChartView*>(QStringLiteral("Chart1"));
        const QImage shown = view->grab().toImage();
        // Deleted is red, recycled green, archived blue, as barsCarryTheirColours also pins.
        const QList<QColor> colours{QColor(255, 0, 0), QColor(0, 128, 0), QColor(0, 0, 255)};
        const QList<const QGraphicsSimpleTextItem*> values = valueTexts(form);
        QCOMPARE(values.size(), 3);
        for (int i = 0; i < 3; ++i) {
            const QRectF box = values[i]->sceneBoundingRect();
            // The text's centre lies in the plot area, so the text is drawn inside the chart.
            QVERIFY(view->chart()->plotArea().contains(box.center()));
            // Six pixels under the text's bottom, mapped from scene to view coordinates, should
            // land on the bar itself.
            const QPoint below = view->mapFromScene(QPointF(box.center().x(), box.bottom() + 6));
            QCOMPARE(shown.pixelColor(below), colours[i]);
        }

        QTest::mouseClick(form.findChild<QToolButton*>(QStringLiteral("SpeedButton1")), Qt::LeftButton);
        // Counts on the bars are plain, with no separator, and match their labels.
        QCOMPARE(valueStrings(form), QStringList({"1500", "1000", "1234"}));
        QCOMPARE(texts(form, kCounts).mid(0, 3), valueStrings(form));
    }

    void barsCarryTheirColours()
    {
        StatCounters counters{"03/05/24", 1, 1, 1, 1, 1, 1};
        Statistics statistics(counters, m_locale, m_clock);
        TForm4 form(statistics, QRect(0, 0, 800, 600));
        QVERIFY(showAndWait(form));
        const auto* series = qobject_cast<QBarSeries*>(
            form.findChild<QChartView*>(QStringLiteral("Chart1"))->chart()->series().constFirst());
        QList<QColor> colours;
        for (QBarSet* set : series->barSets())
            colours << set->color();
        QCOMPARE(colours, QList<QColor>({QColor(255, 0, 0), QColor(0, 128, 0), QColor(0, 0, 255)}));
        // The legend stays hidden.
        QCOMPARE(form.findChild<QChartView*>(QStringLiteral("Chart1"))->chart()->legend()->isVisible(), false);
    }

    void isCentredOverTheMainWindow_data()
    {
        QTest::addColumn<QRect>("main");
        QTest::newRow("larger") << QRect(100, 80, 640, 480);
        QTest::newRow("odd sizes") << QRect(13, 7, 641, 481);
        QTest::newRow("smaller") << QRect(300, 300, 200, 100);
    }

    void isCentredOverTheMainWindow()
    {
        QFETCH(QRect, main);
        StatCounters counters{"03/05/24"};
        Statistics statistics(counters, m_locale, m_clock);
        TForm4 form(statistics, main);
        QVERIFY(showAndWait(form));
        const QRect frame = form.frameGeometry();
        // Integer division, as in the progress window; a main frame smaller than the window gives
        // negative offsets.
        QCOMPARE(frame.topLeft(), QPoint(main.left() + (main.width() - frame.width()) / 2,
                                         main.top() + (main.height() - frame.height()) / 2));
        // The client size is fixed at 467 by 209 whatever the main frame.
        QCOMPARE(form.size(), QSize(467, 209));
    }

    void resetStartsANewPeriodWithoutAsking()
    {
        StatCounters counters{"01/02/20", 5, 6, 7, 8000, 9, 10};
        Statistics statistics(counters, m_locale, m_clock);
        TForm4 form(statistics, QRect(100, 80, 640, 480));
        QVERIFY(showAndWait(form));
        QTest::mouseClick(form.findChild<QToolButton*>(QStringLiteral("SpeedButton1")), Qt::LeftButton);

        QTest::mouseClick(form.findChild<QPushButton*>(QStringLiteral("Button2")), Qt::LeftButton);

        // No question box appears: the only modal widget allowed is none or the form itself.
        QVERIFY(QApplication::activeModalWidget() == nullptr || QApplication::activeModalWidget() == &form);
        // Statistics changes the caller's counters in place: every total goes to zero and the
        // start becomes the clock's day.
        QCOMPARE(counters, (StatCounters{"03/15/24"}));
        QCOMPARE(form.windowTitle(), QStringLiteral("Stats since 03/15/24 - (0 days)"));
        QCOMPARE(texts(form, kCounts + kBytes), QStringList(8, QStringLiteral("0")));
        QCOMPARE(bars(form), QStringList({"Deleted=0", "Recycled=0", "Archived=0"}));
        QVERIFY(form.isVisible());
    }

    void closeChangesNothing()
    {
        StatCounters counters{"03/05/24", 2, 1, 0, 3500, 300, 0};
        const StatCounters before = counters;
        Statistics statistics(counters, m_locale, m_clock);
        TForm4 form(statistics, QRect(100, 80, 640, 480));
        QVERIFY(showAndWait(form));
        QVERIFY(form.findChild<QPushButton*>(QStringLiteral("Button1"))->isDefault());

        // Return presses the default Button1, which closes the window.
        QTest::keyClick(&form, Qt::Key_Return);

        QVERIFY(!form.isVisible());
        // Closing leaves the counters exactly as they were.
        QCOMPARE(counters, before);
    }
};

QTEST_MAIN(StatsWindowTest)
#include "stats_window_test.moc"
