#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

namespace scrubline {

// A window's bounds as its stored settings give them: the outer frame, title bar and borders included,
// stored and restored alike. A window manager draws its frame only after the window is mapped; until
// then the frame's corner is placed where asked and the client area sized without the frame, and once the
// frame is known the client area is sized again so that the outer size is the one asked for. Restored
// bounds are kept on a screen: a window larger than the screen is shrunk, one beyond its edges moved back.
class FrameBounds : public QObject {
public:
    explicit FrameBounds(QWidget& window);

    QRect bounds() const;
    void setBounds(const QRect& outer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMargins frameMargins() const;
    void apply();

    QWidget& m_window;
    std::optional<QRect> m_pending;  // the outer bounds asked for, until the frame's margins are known
    QMargins m_appliedMargins;
    QSize m_appliedSize;  // the client size set for the bounds asked for
    int m_attempts = 0;   // placements asked for with the frame known
};

}  // namespace scrubline
