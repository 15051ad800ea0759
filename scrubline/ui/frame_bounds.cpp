#include "scrubline/ui/frame_bounds.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QWidget>
#include <QWindow>

namespace scrubline {

namespace {

// The rectangle moved and, where it must be, shrunk into the available area of the screen it is mostly on.
QRect onScreen(const QRect& outer) {
    const QScreen* screen = QGuiApplication::screenAt(outer.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    if (!screen)
        return outer;
    const QRect room = screen->availableGeometry();
    QRect kept(outer.topLeft(), outer.size().boundedTo(room.size()));
    kept.moveLeft(qBound(room.left(), kept.left(), room.right() + 1 - kept.width()));
    kept.moveTop(qBound(room.top(), kept.top(), room.bottom() + 1 - kept.height()));
    return kept;
}

constexpr int kAttempts = 3;

bool plausible(const QMargins& margins) {
    return margins.left() >= 0 && margins.top() >= 0 && margins.right() >= 0 && margins.bottom() >= 0;
}

}  // namespace

FrameBounds::FrameBounds(QWidget& window) : QObject(&window), m_window(window) { window.installEventFilter(this); }

QRect FrameBounds::bounds() const {
    // Until the frame is known, the window is where it was asked to be.
    if (m_pending)
        return *m_pending;
    const QWindow* window = m_window.windowHandle();
    return window ? window->frameGeometry() : m_window.frameGeometry();
}

void FrameBounds::setBounds(const QRect& outer) {
    m_pending = onScreen(outer);
    m_appliedMargins = QMargins();
    m_attempts = 0;
    apply();
}

QMargins FrameBounds::frameMargins() const {
    // The window's own margins are read afresh when the manager has told new ones; the widget's copy is
    // brought up to date only when the window moves or is resized.
    const QWindow* window = m_window.windowHandle();
    return window ? window->frameMargins() : QMargins();
}

void FrameBounds::apply() {
    const QMargins margins = frameMargins();
    if (!plausible(margins))
        return;
    m_appliedMargins = margins;
    // The client area inside the frame asked for; before the frame is known, the whole of it.
    const QRect client = m_pending->marginsRemoved(margins);
    m_appliedSize = client.size();
    m_window.setGeometry(client);
    if (!margins.isNull())
        ++m_attempts;
}

bool FrameBounds::eventFilter(QObject* watched, QEvent* event) {
    if (watched != &m_window || !m_pending)
        return QObject::eventFilter(watched, event);
    switch (event->type()) {
    case QEvent::Resize:
        // Resized by the user or the manager, not by us: the window is where it is now.
        if (m_window.size() != m_appliedSize) {
            m_pending.reset();
            break;
        }
        [[fallthrough]];
    case QEvent::Show:
    case QEvent::Move:
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::WindowActivate: {
        const QMargins margins = frameMargins();
        if (margins != m_appliedMargins) {
            apply();
        } else if (!margins.isNull() && m_window.windowHandle()->frameGeometry() == *m_pending) {
            m_pending.reset();  // the frame stands where asked
        } else if (!margins.isNull() && event->type() == QEvent::Move) {
            // The manager placed the window by its own rules after we asked; ask again, a few times.
            if (m_attempts < kAttempts)
                apply();
            else
                m_pending.reset();
        }
        break;
    }
    default:
        break;
    }
    return QObject::eventFilter(watched, event);
}

}  // namespace scrubline
