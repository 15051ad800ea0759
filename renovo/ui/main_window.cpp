/*
 * Builds a fixed-size window laid out with absolute geometry, seeds the proxy controls from the
 * stored settings, and repaints from the check's UpdaterDisplay on each changed signal. The
 * buttons forward to the check: "&Renovo!" starts it with the current proxy controls, and Cancel
 * passes them to leave() before closing. The welcome memo is stacked over the step rows and is
 * hidden together with the proxy controls once the display turns welcomeVisible off. The step
 * texts, progress and button caption all come from the display; the window holds no check state of
 * its own.
 */
#include "renovo/ui/main_window.h"

#include "common/shown_text.h"
#include "renovo/update_check.h"

#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QShortcut>
#include <QStyle>

#include <algorithm>

namespace renovo {

namespace {

// The memo shows these lines exactly as broken here. fittedPixelSize measures the same list, so
// the font and the text cannot disagree. The empty strings make the blank lines between
// paragraphs.
const QStringList kWelcome{
    QStringLiteral("Renovo! allows you to automatically update products by "),
    QStringLiteral("Velloran Software via the Internet."),
    QString(),
    QString(),
    QStringLiteral("NOTE:  Renovo! will not transmit any information about "),
    QStringLiteral("you or your system during the update process.  The "),
    QStringLiteral("transaction is completely private."),
    QString(),
    QString(),
    QStringLiteral("Please establish an Internet connection and press "),
    QStringLiteral("Renovo! to check for a new update."),
};

// A small blue filled circle in front of a progress step.
class BlueDot final : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The ellipse is inset by half a pixel on each side, so the 1 px black outline stays inside
    // the 9 by 9 widget.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::black);
        painter.setBrush(QColor(0, 0, 255));
        painter.drawEllipse(QRectF(0.5, 0.5, width() - 1.0, height() - 1.0));
    }
};

// The wizard's picture: a sky with an arrow going up over a box.
class UpdatePicture final : public QFrame {
public:
    using QFrame::QFrame;

protected:
    // Everything is drawn relative to the centre of the contents. The box is 60 by 40, starting 20
    // px below the centre. The arrow's tip is 70 px above the centre, its head is 56 px wide at 30
    // px above, and its 24 px shaft ends 10 px above the box. QFrame::paintEvent runs last, so the
    // sunken border is drawn over the sky.
    void paintEvent(QPaintEvent* event) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        const QRectF area = contentsRect();
        QLinearGradient sky(area.topLeft(), area.bottomLeft());
        sky.setColorAt(0, QColor(0, 0, 128));
        sky.setColorAt(1, QColor(0, 128, 192));
        painter.fillRect(area, sky);
        const QPointF centre = area.center();
        painter.setPen(QPen(Qt::white, 2));
        painter.setBrush(QColor(192, 192, 192));
        painter.drawRect(QRectF(centre.x() - 30, centre.y() + 20, 60, 40));
        QPainterPath arrow;
        arrow.moveTo(centre.x(), centre.y() - 70);
        arrow.lineTo(centre.x() + 28, centre.y() - 30);
        arrow.lineTo(centre.x() + 12, centre.y() - 30);
        arrow.lineTo(centre.x() + 12, centre.y() + 10);
        arrow.lineTo(centre.x() - 12, centre.y() + 10);
        arrow.lineTo(centre.x() - 12, centre.y() - 30);
        arrow.lineTo(centre.x() - 28, centre.y() - 30);
        arrow.closeSubpath();
        painter.setBrush(QColor(255, 255, 0));
        painter.drawPath(arrow);
        QFont font = painter.font();
        font.setBold(true);
        font.setPointSize(14);
        painter.setFont(font);
        painter.drawText(QRectF(area.left(), area.bottom() - 40, area.width(), 30), Qt::AlignCenter,
                         QStringLiteral("Renovo!"));
        QFrame::paintEvent(event);
    }
};

// The width that shows sample whole in edit, and at least minimum: QLineEdit keeps its frame and 2 px
// either side of the text.
int fittedWidth(const QLineEdit* edit, const QString& sample, int minimum) {
    // The sample's text width, plus the frame on both sides, the 2 px padding on both sides, the
    // text and contents margins, and 1 px. The minimum wins if the sum is smaller.
    const int frame = edit->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, edit);
    const QMargins margins = edit->textMargins() + edit->contentsMargins();
    return std::max(minimum, edit->fontMetrics().horizontalAdvance(sample) + 2 * frame + 2 * 2 + margins.left() +
                                 margins.right() + 1);
}

// The largest pixel size, from start down, at which every line fits the memo unwrapped.
int fittedPixelSize(const QPlainTextEdit* memo, int start) {
    // Tries sizes from start downward. A size fits when 11 lines of lineSpacing plus two document
    // margins fit the memo's height, and each trimmed line plus two margins fits its width. For
    // example, lineSpacing 15 with margin 4 gives 173 ≤ 176. The loop stops at 6 px even if
    // nothing fits.
    QFont font = memo->font();
    const int margin = int(memo->document()->documentMargin());
    for (int size = start;; --size) {
        font.setPixelSize(size);
        const QFontMetrics metrics(font);
        bool fits = metrics.lineSpacing() * int(kWelcome.size()) + 2 * margin <= memo->height();
        for (const QString& line : kWelcome)
            fits = fits && metrics.horizontalAdvance(line.trimmed()) + 2 * margin <= memo->width();
        if (fits || size <= 6)
            return size;
    }
}

}  // namespace

// The check box is set before the toggled connection exists, so CheckBox1Click is called by hand
// to enable or disable the edits for the stored setting.
TForm1::TForm1(UpdateCheck& check, QWidget* parent) : QWidget(parent), m_check(check) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Renovo!"));
    setFixedSize(433, 293);
    build();

    const UpdaterSettings& settings = m_check.settings();
    CheckBox1->setChecked(settings.useProxy);
    Edit1->setText(settings.proxy);
    Edit2->setText(settings.proxyPort);
    CheckBox1Click();

    connect(CheckBox1, &QCheckBox::toggled, this, &TForm1::CheckBox1Click);
    connect(NextBtn, &QPushButton::clicked, this, &TForm1::NextBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TForm1::CancelBtnClick);
    // The shortcuts belong to the window, so Escape and Enter work wherever the focus is.
    connect(new QShortcut(Qt::Key_Escape, this), &QShortcut::activated, CancelBtn, &QPushButton::click);
    for (const auto key : {Qt::Key_Return, Qt::Key_Enter})
        connect(new QShortcut(key, this), &QShortcut::activated, NextBtn, [this] {
            // Enter clicks "&Renovo!" only while the button is enabled, so it does nothing during
            // or after a check.
            if (NextBtn->isEnabled())
                NextBtn->click();
        });
    connect(&m_check, &UpdateCheck::changed, this, [this] { showDisplay(m_check.display()); });
    // Shows the initial display at once; changed only fires on later updates.
    showDisplay(m_check.display());
}

// Places every control at fixed pixel positions in the 433 by 293 window. Controls created later
// are stacked above earlier siblings, which the memo relies on.
void TForm1::build() {
    auto* picture = new UpdatePicture(this);
    picture->setObjectName(QStringLiteral("Image1"));
    picture->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picture->setGeometry(8, 8, 145, 237);

    ProgramLabel = new QLabel(this);
    ProgramLabel->setObjectName(QStringLiteral("ProgramLabel"));
    // The heading holds the product name from the command line: shown as written, never as markup.
    ProgramLabel->setTextFormat(Qt::PlainText);
    QFont bold = ProgramLabel->font();
    bold.setBold(true);
    ProgramLabel->setFont(bold);
    ProgramLabel->setGeometry(164, 8, 261, 20);

    // Each step has room for two lines: the longer failure texts wrap between words instead of being cut.
    for (int row = 0; row < 3; ++row) {
        // The rows start at y = 36, 74 and 112. Each label is 34 px tall, leaving 4 px between
        // rows. Row 3 ends at 146, just above the bar at 150.
        const int top = 36 + row * 38;
        m_dots[row] = new BlueDot(this);
        m_dots[row]->setObjectName(QStringLiteral("Shape%1").arg(row + 1));
        m_dots[row]->setGeometry(168, top + 4, 9, 9);
        m_rows[row] = new QLabel(this);
        m_rows[row]->setObjectName(QStringLiteral("Label%1").arg(row + 3));
        m_rows[row]->setTextFormat(Qt::PlainText);
        m_rows[row]->setWordWrap(true);
        m_rows[row]->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        m_rows[row]->setGeometry(184, top, 241, 34);
    }
    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setTextVisible(false);
    ProgressBar1->setGeometry(184, 150, 225, 16);
    Label6 = new QLabel(this);
    Label6->setObjectName(QStringLiteral("Label6"));
    Label6->setTextFormat(Qt::PlainText);
    Label6->setWordWrap(true);
    Label6->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label6->setGeometry(184, 172, 225, 34);

    // The memo lies over the steps and covers the first one until it hides.
    Memo1 = new QPlainTextEdit(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setAccessibleName(QStringLiteral("About Renovo!"));
    Memo1->setReadOnly(true);
    Memo1->setFrameStyle(QFrame::NoFrame);
    Memo1->setFocusPolicy(Qt::NoFocus);
    // Opaque in the window's colour, so that it hides the first step until the check starts.
    QPalette memoColours = Memo1->palette();
    memoColours.setColor(QPalette::Base, memoColours.color(QPalette::Window));
    Memo1->setPalette(memoColours);
    Memo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    Memo1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The memo's lines are broken as written; a smaller font rather than a ragged rewrap.
    Memo1->setLineWrapMode(QPlainTextEdit::NoWrap);
    // Covers y 32 to 208 and x 160 to 425: the three rows, the bar and the count label.
    Memo1->setGeometry(160, 32, 265, 176);
    QFont memoFont = Memo1->font();
    // Must follow setGeometry, since the fitting reads the memo's width and height.
    memoFont.setPixelSize(fittedPixelSize(Memo1, 10));
    Memo1->setFont(memoFont);
    Memo1->setPlainText(kWelcome.join(QLatin1Char('\n')));

    CheckBox1 = new QCheckBox(QStringLiteral("Use proxy"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    CheckBox1->setGeometry(164, 216, 80, 21);
    // The boxes are as wide as the default proxy address and the largest port need.
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit1->setAccessibleName(QStringLiteral("Proxy"));
    // Sized for the default proxy text, at least 89 px. The colon and the port box are placed from
    // this width.
    const int proxyWidth = fittedWidth(Edit1, UpdaterSettings().proxy, 89);
    Edit1->setGeometry(248, 216, proxyWidth, 21);
    ColonLabel = new QLabel(QStringLiteral(":"), this);
    ColonLabel->setObjectName(QStringLiteral("Label2"));
    ColonLabel->setFont(bold);
    // The colon sits 3 px after the proxy box and is 6 px wide. The port box starts 2 px after it,
    // at proxyWidth + 11.
    ColonLabel->setGeometry(248 + proxyWidth + 3, 216, 6, 21);
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    Edit2->setAccessibleName(QStringLiteral("Proxy port"));
    // "65535" is the largest port portProblem accepts, so any valid port shows whole; the box is
    // at least 37 px.
    Edit2->setGeometry(248 + proxyWidth + 11, 216, fittedWidth(Edit2, QStringLiteral("65535"), 37), 21);

    auto* bevel = new QFrame(this);
    bevel->setObjectName(QStringLiteral("Bevel1"));
    bevel->setFrameStyle(QFrame::HLine | QFrame::Sunken);
    bevel->setGeometry(8, 250, 417, 4);

    NextBtn = new QPushButton(QStringLiteral("&Renovo!"), this);
    NextBtn->setObjectName(QStringLiteral("NextBtn"));
    NextBtn->setGeometry(262, 260, 77, 25);
    NextBtn->setDefault(true);
    // Beside the buttons, why the check did not start: the edit boxes it concerns stay in view.
    ProblemLabel = new QLabel(this);
    ProblemLabel->setObjectName(QStringLiteral("ProblemLabel"));
    ProblemLabel->setTextFormat(Qt::PlainText);
    ProblemLabel->setWordWrap(true);
    ProblemLabel->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    // Spans x 8 to 256, left of the buttons, which start at 262.
    ProblemLabel->setGeometry(8, 256, 248, 34);
    ProblemLabel->hide();
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setGeometry(348, 260, 77, 25);
}

// The memo and the proxy controls share welcomeVisible. Each row's dot follows its label. The bar
// and the count share progressVisible. Cancel's caption becomes whatever leaveCaption holds, such
// as "&Install". The problem label shows only while proxyProblem has text.
void TForm1::showDisplay(const UpdaterDisplay& display) {
    ProgramLabel->setText(common::shownText(display.heading));
    for (QWidget* control : {static_cast<QWidget*>(Memo1), static_cast<QWidget*>(CheckBox1),
                             static_cast<QWidget*>(Edit1), static_cast<QWidget*>(Edit2),
                             static_cast<QWidget*>(ColonLabel)})
        control->setVisible(display.welcomeVisible);
    NextBtn->setEnabled(display.checkEnabled);
    for (size_t row = 0; row < m_rows.size(); ++row) {
        m_rows[row]->setText(display.rows[row]);
        m_rows[row]->setVisible(display.rowVisible[row]);
        m_dots[row]->setVisible(display.rowVisible[row]);
    }
    ProgressBar1->setValue(display.progress);
    ProgressBar1->setVisible(display.progressVisible);
    Label6->setText(display.countText);
    Label6->setVisible(display.progressVisible);
    CancelBtn->setText(display.leaveCaption);
    ProblemLabel->setText(display.proxyProblem);
    ProblemLabel->setVisible(!display.proxyProblem.isEmpty());
}

// The proxy edits are editable only while the check box is ticked.
void TForm1::CheckBox1Click() {
    Edit1->setEnabled(CheckBox1->isChecked());
    Edit2->setEnabled(CheckBox1->isChecked());
}

// check() throws when it will not start. The reason goes to stderr, and a bad port is also shown
// beside the buttons through the display.
void TForm1::NextBtnClick() {
    try {
        m_check.check(CheckBox1->isChecked(), Edit1->text(), Edit2->text());
    } catch (const std::exception& problem) {
        reportQuietError(QString::fromLocal8Bit(problem.what()));
    }
}

// leave() saves the proxy controls, starts setup when Cancel reads "&Install", and stops any
// transfer, before the window closes.
void TForm1::CancelBtnClick() {
    m_check.leave(CheckBox1->isChecked(), Edit1->text(), Edit2->text());
    close();
}

}  // namespace renovo
