#pragma once

#include <QDialog>
#include <QList>
#include <QRect>
#include <QStringList>

#include <array>

class QChart;
class QChartView;
class QFrame;
class QGraphicsSimpleTextItem;
class QLabel;
class QPushButton;
class QToolButton;

namespace scrubline {

class Statistics;
struct StatBar;

// The statistics window: the totals as numbers and as a bar chart of three bars, with Reset to start
// a new period. Made for one showing over the main window and freed afterwards.
class TForm4 : public QDialog {
    Q_OBJECT

public:
    // mainFrame: the main window's outer rectangle, the window is centred over it.
    TForm4(Statistics& statistics, const QRect& mainFrame, QWidget* parent = nullptr);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void SpeedButton1Click();  // chart of the counts
    void SpeedButton2Click();  // chart of the byte totals
    void Button2Click();       // Reset
    void showNumbers();
    // texts: the values as the rows beside the chart write them, in bar order.
    void showChart(const QList<StatBar>& bars, const QStringList& texts);
    void placeValueTexts();

    static constexpr qreal kBarWidth = 0.9;  // share of the category the three bars take together

    Statistics& m_statistics;
    QRect m_mainFrame;
    QFrame* Bevel1;
    QToolButton* SpeedButton1;
    QToolButton* SpeedButton2;
    std::array<QLabel*, 4> m_counts;  // Label6, Label7, Label8, Label13
    std::array<QLabel*, 4> m_bytes;   // Label9, Label10, Label11, Label14
    QChartView* Chart1;
    QPushButton* Button2;
    QPushButton* Button1;
    QList<QGraphicsSimpleTextItem*> m_valueTexts;  // one above each bar, owned by the chart
};

}  // namespace scrubline
