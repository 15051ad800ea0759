/*
 * Draws a small looping picture of work in progress, 24 frames long. A QTimer fires every 70 ms
 * and advance steps the frame through setFrame, which wraps the frame into range and schedules a
 * repaint. paintEvent picks a scene by kind: a magnifying glass circling a page when finding, or
 * sheets flying on an arc between two folders, three of them spaced apart for several files and
 * one for a single file. setKind jumps to the last frame, so the new kind shows a still picture
 * until play starts the timer; stop leaves whatever frame is current on screen.
 */
#include "scrubline/ui/progress_animation.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <numbers>

namespace scrubline {
namespace {

// 24 frames at 70 ms each make one loop about every 1.7 seconds.
constexpr int kFrameMilliseconds = 70;
const QColor kFolder(0xE8, 0xC0, 0x48);
const QColor kFolderEdge(0x8A, 0x6A, 0x10);
const QColor kPaperEdge(0x50, 0x50, 0x50);

// The outline is 16 wide and 14 tall, with a tab running from x 5 to 12 above a body that starts 3
// below the top.
void drawFolder(QPainter& painter, QPointF topLeft)
{
    QPainterPath folder;
    folder.moveTo(topLeft + QPointF(0, 3));
    folder.lineTo(topLeft + QPointF(5, 3));
    folder.lineTo(topLeft + QPointF(6, 0));
    folder.lineTo(topLeft + QPointF(11, 0));
    folder.lineTo(topLeft + QPointF(12, 3));
    folder.lineTo(topLeft + QPointF(16, 3));
    folder.lineTo(topLeft + QPointF(16, 14));
    folder.lineTo(topLeft + QPointF(0, 14));
    folder.closeSubpath();
    painter.setPen(QPen(kFolderEdge, 1));
    painter.setBrush(kFolder);
    painter.drawPath(folder);
}

void drawSheet(QPainter& painter, QRectF rect, int lines)
{
    painter.setPen(QPen(kPaperEdge, 1));
    painter.setBrush(Qt::white);
    painter.drawRect(rect);
    painter.setPen(QPen(QColor(0x90, 0x90, 0xC0), 1));
    // Dividing by lines + 1 keeps every line off the top and bottom edges. For example, a height
    // of 30 with 6 lines gives a step of about 4.3, so the lines fall from 4.3 to 25.7 below the
    // top.
    const qreal step = rect.height() / (lines + 1);
    for (int i = 1; i <= lines; ++i) {
        const qreal y = rect.top() + i * step;
        painter.drawLine(QPointF(rect.left() + 2, y), QPointF(rect.right() - 2, y));
    }
}

// A magnifying glass circling over a page.
void drawFind(QPainter& painter, int frame)
{
    drawSheet(painter, QRectF(10.5, 8.5, 22, 30), 6);
    // One loop is one full turn, so the angle for frame FrameCount would equal frame 0 and the
    // loop has no jump.
    const qreal angle = 2 * std::numbers::pi * frame / ProgressAnimation::FrameCount;
    // The lens circles an ellipse with radii 9 and 7 around (22, 22), near the middle of the page
    // drawn above.
    const QPointF lens(22 + 9 * std::cos(angle), 22 + 7 * std::sin(angle));
    painter.setPen(QPen(QColor(0x40, 0x30, 0x20), 3, Qt::SolidLine, Qt::RoundCap));
    painter.drawLine(lens + QPointF(5, 5), lens + QPointF(12, 12));
    painter.setPen(QPen(QColor(0x30, 0x30, 0x30), 2));
    painter.setBrush(QColor(0xA0, 0xD0, 0xF0, 0x90));
    painter.drawEllipse(lens, 6.5, 6.5);
}

// Sheets flying on an arc from one folder to the other; `sheets` of them, evenly spaced in time.
void drawCopy(QPainter& painter, int frame, int sheets)
{
    drawFolder(painter, QPointF(1.5, 33.5));
    drawFolder(painter, QPointF(30.5, 33.5));
    for (int s = 0; s < sheets; ++s) {
        // Each sheet is offset by s * FrameCount / sheets frames. With 3 sheets that is 0, 8 and
        // 16 frames, so the sheets stay evenly spaced along the arc.
        const int f = (frame + s * ProgressAnimation::FrameCount / sheets) % ProgressAnimation::FrameCount;
        // Dividing by FrameCount - 1 makes p run from exactly 0 to exactly 1: frame 0 sits over
        // the left folder and frame 23 over the right one.
        const qreal p = qreal(f) / (ProgressAnimation::FrameCount - 1);
        const qreal x = 5 + 29 * p;
        // y is 28 at both ends and 4 at p = 0.5, so the sheet rises to the top of the widget
        // halfway across.
        const qreal y = 28 - 24 * std::sin(std::numbers::pi * p);
        drawSheet(painter, QRectF(x + 0.5, y + 0.5, 9, 11), 3);
    }
}

}  // namespace

ProgressAnimation::ProgressAnimation(QWidget* parent) : QWidget(parent)
{
    m_timer.setInterval(kFrameMilliseconds);
    connect(&m_timer, &QTimer::timeout, this, &ProgressAnimation::advance);
}

void ProgressAnimation::setKind(Kind kind)
{
    m_kind = kind;
    // The last frame is the still picture. For a single copy sheet that puts the sheet at the
    // right folder.
    m_frame = FrameCount - 1;
    update();
}

void ProgressAnimation::play()
{
    m_timer.start();
}

void ProgressAnimation::stop()
{
    m_timer.stop();
}

void ProgressAnimation::setFrame(int frame)
{
    // The double modulo also wraps negative input, so -1 becomes 23 and 25 becomes 1.
    m_frame = ((frame % FrameCount) + FrameCount) % FrameCount;
    update();
}

void ProgressAnimation::advance()
{
    setFrame(m_frame + 1);
}

void ProgressAnimation::paintEvent(QPaintEvent*)
{
    // With antialiasing on, the .5 offsets in the coordinates above put 1-pixel edges on pixel
    // centres, so they are not smeared across two pixels.
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    switch (m_kind) {
    case FindFile:
        drawFind(painter, m_frame);
        break;
    case CopyFiles:
        drawCopy(painter, m_frame, 3);
        break;
    case CopyFile:
        drawCopy(painter, m_frame, 1);
        break;
    }
}

}  // namespace scrubline
