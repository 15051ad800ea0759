/*
 * Builds and drives the statistics dialog: a fixed-size window with the deleted, recycled and
 * archived counts and byte totals in labels on the left, and a one-category bar chart on the
 * right. The constructor places its widgets at fixed coordinates and wires the buttons. The first
 * show made by the program centres the window over the main frame, fills the numbers and draws the
 * bytes chart. The two head buttons redraw the chart from either the count texts or the byte
 * texts, with value texts put over the bars by placeValueTexts, which runs again whenever the
 * chart's plot area moves. Reset clears the shared Statistics and fills the window again.
 */
#include "scrubline/ui/stats_window.h"

#include "scrubline/disposal/statistics.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QFontMetrics>
#include <QFrame>
#include <QGraphicsSimpleTextItem>
#include <QLabel>
#include <QLinearGradient>
#include <QPushButton>
#include <QShowEvent>
#include <QToolButton>
#include <QValueAxis>

#include <utility>

namespace scrubline {

namespace {

// Unpacks a colour whose lowest byte is red, the next byte green and the third blue; the top byte
// is ignored. For 0x00FF8000, red is 0x00, green 0x80 and blue 0xFF.
QColor fromWindowsColour(quint32 value) {
    return QColor(int(value & 0xFF), int((value >> 8) & 0xFF), int((value >> 16) & 0xFF));
}

// Creates a plain-text label owned by parent and always centred vertically; bold and colour are
// optional, and a colour of 0 leaves the label's palette as it is.
QLabel* label(QWidget* parent, const char* name, const QString& text, const QRect& geometry, Qt::Alignment align,
              bool bold = false, quint32 colour = 0) {
    auto* l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    l->setTextFormat(Qt::PlainText);
    l->setGeometry(geometry);
    l->setAlignment(align | Qt::AlignVCenter);
    if (bold) {
        QFont font = l->font();
        font.setBold(true);
        l->setFont(font);
    }
    if (colour != 0) {
        QPalette palette = l->palette();
        palette.setColor(QPalette::WindowText, fromWindowsColour(colour));
        l->setPalette(palette);
    }
    return l;
}

// The largest point size, up to the font's own, at which text fits in width; long 64-bit totals would
// otherwise be cut off at the label's edge.
QFont fittedFont(QFont font, const QString& text, int width) {
    // Shrinks half a point at a time from the font's own size, so from 9 points it tries 8.5, 8,
    // 7.5 and so on; it stops at 4 at the latest, even if the text is still wider than width.
    qreal size = font.pointSizeF();
    while (size > 4 && QFontMetrics(font).horizontalAdvance(text) > width) {
        size -= 0.5;
        font.setPointSizeF(size);
    }
    return font;
}

// A flat, bold tool button with a hand cursor, used for the Files and Bytes heads that switch the
// chart.
QToolButton* headButton(QWidget* parent, const char* name, const QString& text, const QRect& geometry) {
    auto* b = new QToolButton(parent);
    b->setObjectName(QLatin1String(name));
    b->setText(text);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    b->setGeometry(geometry);
    QFont font = b->font();
    font.setBold(true);
    b->setFont(font);
    return b;
}

}  // namespace

// The window is 467 by 209: the numbers fill the left part up to x 241, and the chart view takes x
// 248 to 467 at full height. Widgets are parented to the dialog, so Qt frees them with it, and the
// chart belongs to its view once it is handed over.
TForm4::TForm4(Statistics& statistics, const QRect& mainFrame, QWidget* parent)
    // A fixed dialog frame with a close box and no minimise or maximise button (see the entry wizard).
    : QDialog(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint),
      m_statistics(statistics),
      m_mainFrame(mainFrame) {
    setObjectName(QStringLiteral("Form4"));
    setFixedSize(467, 209);

    Bevel1 = new QFrame(this);
    Bevel1->setObjectName(QStringLiteral("Bevel1"));
    Bevel1->setFrameShape(QFrame::Box);
    Bevel1->setFrameShadow(QFrame::Sunken);
    Bevel1->setGeometry(8, 8, 233, 134);

    // Numbers and bytes line up under their buttons; row names right-aligned against the numbers.
    const int labelX = 12, labelW = 70, countX = 84, countW = 50, bytesX = 136, bytesW = 100;
    // The head buttons use the same x and width as the number columns below them, so each head
    // sits over its own column.
    SpeedButton1 = headButton(this, "SpeedButton1", QStringLiteral("Files:"), QRect(countX, 14, countW, 22));
    SpeedButton2 = headButton(this, "SpeedButton2", QStringLiteral("Bytes:"), QRect(bytesX, 14, bytesW, 22));

    const Qt::Alignment right = Qt::AlignRight;
    const Qt::Alignment centre = Qt::AlignHCenter;
    label(this, "Label3", QStringLiteral("Deleted:"), QRect(labelX, 42, labelW, 18), right, true, Statistics::kDeletedColour);
    label(this, "Label4", QStringLiteral("Recycled:"), QRect(labelX, 62, labelW, 18), right, true,
          Statistics::kRecycledColour);
    label(this, "Label5", QStringLiteral("Archived:"), QRect(labelX, 82, labelW, 18), right, true,
          Statistics::kArchivedColour);
    auto* shape1 = new QFrame(this);
    shape1->setObjectName(QStringLiteral("Shape1"));
    shape1->setFrameShape(QFrame::HLine);
    shape1->setFrameShadow(QFrame::Plain);
    shape1->setLineWidth(1);
    // The rule runs from the row names to the right edge of the bytes column, 12 to 236, and
    // separates the three rows from the total.
    shape1->setGeometry(labelX, 104, bytesX + bytesW - labelX, 1);
    label(this, "Label12", QStringLiteral("Total:"), QRect(labelX, 110, labelW, 18), right, true);

    const char* countNames[] = {"Label6", "Label7", "Label8", "Label13"};
    const char* bytesNames[] = {"Label9", "Label10", "Label11", "Label14"};
    const int rowY[] = {42, 62, 82, 110};
    // Index i of m_counts and m_bytes is the deleted, recycled, archived and total row in that
    // order, at the y of the matching name label; showNumbers fills them by the same index.
    for (int i = 0; i < 4; ++i) {
        m_counts[i] = label(this, countNames[i], QStringLiteral("0"), QRect(countX, rowY[i], countW, 18), centre);
        m_bytes[i] = label(this, bytesNames[i], QStringLiteral("0"), QRect(bytesX, rowY[i], bytesW, 18), right);
    }

    label(this, "Label1", QStringLiteral("Click Files or Bytes to change chart..."), QRect(8, 146, 233, 16),
          Qt::AlignLeft);

    Button2 = new QPushButton(QStringLiteral("&Reset"), this);
    Button2->setObjectName(QStringLiteral("Button2"));
    Button2->setGeometry(40, 172, 84, 27);
    // Only Close is the default button, so Enter closes the window instead of resetting the
    // statistics.
    Button2->setAutoDefault(false);
    Button1 = new QPushButton(QStringLiteral("&Close"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(132, 172, 84, 27);
    Button1->setDefault(true);

    auto* chart = new QChart();
    chart->legend()->hide();
    chart->setTitle(QString());
    chart->setPlotAreaBackgroundVisible(false);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    // With ObjectBoundingMode, 0 to 1 spans the chart's own height: white at the top, fading to
    // the background colour at the bottom.
    QLinearGradient gradient(0, 0, 0, 1);
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    gradient.setColorAt(0, Qt::white);
    gradient.setColorAt(1, fromWindowsColour(Statistics::kBackgroundColour));
    chart->setBackgroundBrush(gradient);
    chart->setAnimationOptions(QChart::NoAnimation);

    auto* series = new QBarSeries();
    series->setObjectName(QStringLiteral("Series1"));
    // The values are written above the bars by the window itself, exactly as the numbers beside the chart
    // read: the series' own labels know no thousands separator but the chart's QLocale.
    series->setLabelsVisible(false);
    series->setBarWidth(kBarWidth);
    chart->addSeries(series);
    // A single blank category holds all the bars side by side. Both axes stay hidden, but the
    // value axis still sets the scale that placeValueTexts maps through.
    auto* x = new QBarCategoryAxis();
    x->append(QStringLiteral(" "));
    auto* y = new QValueAxis();
    chart->addAxis(x, Qt::AlignBottom);
    chart->addAxis(y, Qt::AlignLeft);
    series->attachAxis(x);
    series->attachAxis(y);
    x->setVisible(false);
    y->setVisible(false);

    Chart1 = new QChartView(chart, this);
    Chart1->setObjectName(QStringLiteral("Chart1"));
    Chart1->setRenderHint(QPainter::Antialiasing);
    Chart1->setFrameShape(QFrame::NoFrame);
    Chart1->setGeometry(248, 0, 219, 209);

    // A resize or relayout moves the plot area, and the value texts are then placed again so they
    // stay over their bars.
    connect(chart, &QChart::plotAreaChanged, this, &TForm4::placeValueTexts);

    connect(SpeedButton1, &QToolButton::clicked, this, &TForm4::SpeedButton1Click);
    connect(SpeedButton2, &QToolButton::clicked, this, &TForm4::SpeedButton2Click);
    connect(Button2, &QPushButton::clicked, this, &TForm4::Button2Click);
    // Close only accepts the dialog; nothing else happens on the way out.
    connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
}

void TForm4::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    // Only a show made by the program fills the window. A show that comes from the window system,
    // such as a restore, leaves the position and the chart as they are.
    if (!event->spontaneous())
        FormShow();
}

void TForm4::FormShow() {
    setWindowTitle(m_statistics.caption());
    // Integer division truncates toward zero, as the window's own centring does.
    const QSize size = frameGeometry().size();
    // Example: a main frame at 100,100 of 800 by 600 and a window frame of 473 by 238 put the
    // window at 100 + 327 / 2 = 263 and 100 + 362 / 2 = 281.
    move(m_mainFrame.left() + (m_mainFrame.width() - size.width()) / 2,
         m_mainFrame.top() + (m_mainFrame.height() - size.height()) / 2);
    showNumbers();
    // The chart opens on the byte totals.
    SpeedButton2Click();
}

void TForm4::showNumbers() {
    // Both lists are indexed 0 to 3, so Statistics must give at least four texts in each.
    const QStringList counts = m_statistics.countTexts();
    const QStringList bytes = m_statistics.byteTexts();
    for (int i = 0; i < 4; ++i) {
        for (auto [label, text] : {std::pair{m_counts[i], counts[i]}, std::pair{m_bytes[i], bytes[i]}}) {
            label->setText(text);
            // The font is fitted again from the dialog's font each time, so a shorter text after
            // Reset gets the full size back.
            label->setFont(fittedFont(font(), text, label->width()));
        }
    }
}

void TForm4::SpeedButton1Click() { showChart(m_statistics.filesChart(), m_statistics.countTexts()); }

void TForm4::SpeedButton2Click() { showChart(m_statistics.bytesChart(), m_statistics.byteTexts()); }

void TForm4::showChart(const QList<StatBar>& bars, const QStringList& texts) {
    QChart* chart = Chart1->chart();
    // The constructor adds exactly one series and one vertical axis, so the first of each is the
    // bar series and the value axis.
    auto* series = static_cast<QBarSeries*>(chart->series().constFirst());
    // clear() deletes the old bar sets, and the old value texts are deleted here as well, so
    // nothing of the previous chart stays behind.
    series->clear();
    qDeleteAll(m_valueTexts);
    m_valueTexts.clear();
    qint64 highest = 0;
    // Each value is written centred over its bar and must stay inside the bar's share of the chart.
    const int slotWidth = (Chart1->width() - 24) / int(qMax(qsizetype(1), bars.size()));
    for (qsizetype i = 0; i < bars.size(); ++i) {
        const StatBar& bar = bars[i];
        auto* set = new QBarSet(bar.label);
        set->append(double(bar.value));
        set->setColor(fromWindowsColour(bar.colour));
        set->setBorderColor(Qt::black);
        series->append(set);
        highest = std::max(highest, bar.value);
        // The bars come in the order of the rows beside the chart.
        auto* text = new QGraphicsSimpleTextItem(texts.value(i), chart);
        text->setBrush(Qt::black);
        text->setFont(fittedFont(set->labelFont(), text->text(), slotWidth));
        text->setZValue(1);
        m_valueTexts << text;
    }
    // Head room above the tallest bar for its value; a chart of zeros keeps a scale.
    auto* y = static_cast<QValueAxis*>(chart->axes(Qt::Vertical).constFirst());
    // With a highest bar of 70,005 the axis runs to 84,006, which leaves room above that bar for
    // its text. A chart of all zeros gets the range 0 to 1.
    y->setRange(0, highest > 0 ? double(highest) * 1.2 : 1.0);
    placeValueTexts();
}

void TForm4::placeValueTexts() {
    QChart* chart = Chart1->chart();
    QAbstractSeries* series = chart->series().constFirst();
    const qsizetype count = m_valueTexts.size();
    // The bars of the one category share kBarWidth around its centre at 0, left to right in set order.
    for (qsizetype i = 0; i < count; ++i) {
        // The i-th text belongs to the i-th set, because showChart creates them together in the
        // same order.
        auto* set = static_cast<QBarSeries*>(series)->barSets().at(i);
        // With count 3 and kBarWidth 0.9, the centres are -0.45 + 0.15 = -0.3, then 0 and 0.3, so
        // each bar takes 0.3 of the category.
        const qreal centre = -kBarWidth / 2 + kBarWidth * (qreal(i) + 0.5) / qreal(count);
        // Maps the bar's top from chart values to scene coordinates through the axes attached to
        // the series.
        const QPointF top = chart->mapToPosition(QPointF(centre, set->at(0)), series);
        QGraphicsSimpleTextItem* text = m_valueTexts[i];
        const QRectF bounds = text->boundingRect();
        // The text is centred on the bar, and its bottom sits one pixel above the bar's top.
        text->setPos(top.x() - bounds.width() / 2, top.y() - bounds.height() - 1);
    }
}

// Reset clears the statistics, then refreshes the title, the numbers and the byte chart as on
// show. The window stays where it is.
void TForm4::Button2Click() {
    m_statistics.Reset();
    setWindowTitle(m_statistics.caption());
    showNumbers();
    SpeedButton2Click();
}

}  // namespace scrubline
