#pragma once

#include <QMargins>
#include <QObject>
#include <QRect>
#include <QSize>

#include <optional>

class QWidget;

namespace scrubline {

// A window's bounds as its stored settings give them: the outer frame, title bar and borders included.
// A window manager may add its frame only after the window is shown; the outer size set before then is
// kept by sizing the client area again once the frame is known.
class FrameBounds : public QObject {
public:
    explicit FrameBounds(QWidget& window);

    QRect bounds() const;
    void setBounds(const QRect& outer);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QMargins frameMargins() const;
    void applySize();

    QWidget& m_window;
    std::optional<QSize> m_pendingSize;  // until the frame's margins are known
    QMargins m_appliedMargins;
};

}  // namespace scrubline
