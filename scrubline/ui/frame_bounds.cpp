#include "scrubline/ui/frame_bounds.h"

#include <QEvent>
#include <QWidget>

namespace scrubline {

FrameBounds::FrameBounds(QWidget& window) : QObject(&window), m_window(window) { window.installEventFilter(this); }

QRect FrameBounds::bounds() const { return m_window.frameGeometry(); }

void FrameBounds::setBounds(const QRect& outer) {
    // A window's position is its frame's already; only the size is the client area's.
    m_window.move(outer.topLeft());
    m_pendingSize = outer.size();
    applySize();
}

QMargins FrameBounds::frameMargins() const {
    const QRect frame = m_window.frameGeometry();
    const QRect client = m_window.geometry();
    return QMargins(client.left() - frame.left(), client.top() - frame.top(), frame.right() - client.right(),
                    frame.bottom() - client.bottom());
}

void FrameBounds::applySize() {
    const QMargins margins = frameMargins();
    m_appliedMargins = margins;
    const QSize outer = *m_pendingSize;
    m_window.resize(qMax(0, outer.width() - margins.left() - margins.right()),
                    qMax(0, outer.height() - margins.top() - margins.bottom()));
    if (!margins.isNull())
        m_pendingSize.reset();
}

bool FrameBounds::eventFilter(QObject* watched, QEvent* event) {
    if (watched == &m_window && m_pendingSize) {
        switch (event->type()) {
        case QEvent::Show:
        case QEvent::Move:
        case QEvent::Resize:
            if (frameMargins() != m_appliedMargins)
                applySize();
            break;
        default:
            break;
        }
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace scrubline
