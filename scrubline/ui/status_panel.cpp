#include "scrubline/ui/status_panel.h"

#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QToolTip>

namespace scrubline {

StatusPanel::StatusPanel(const QString& text, QWidget* parent) : QLabel(text, parent) {
    setTextFormat(Qt::PlainText);  // names of files and folders are shown as written
    setFrameShape(QFrame::Panel);
    setFrameShadow(QFrame::Sunken);
}

bool StatusPanel::isElided() const { return fontMetrics().horizontalAdvance(text()) > contentsRect().width(); }

void StatusPanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    drawFrame(&painter);
    const QRect room = contentsRect();
    const QString shown = fontMetrics().elidedText(text(), Qt::ElideRight, room.width());
    style()->drawItemText(&painter, room, int(Qt::AlignLeft | Qt::AlignVCenter), palette(), isEnabled(), shown,
                          foregroundRole());
}

// The tooltip is rich text that shows the plain text as written.
bool StatusPanel::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        if (isElided())
            QToolTip::showText(help->globalPos(), QStringLiteral("<qt>%1</qt>").arg(text().toHtmlEscaped()), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QLabel::event(event);
}

// Any width will do: the text is cut to it.
QSize StatusPanel::minimumSizeHint() const { return QSize(0, QLabel::minimumSizeHint().height()); }

}  // namespace scrubline
