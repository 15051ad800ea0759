#pragma once

#include <QIcon>
#include <QIconEngine>

namespace scrubline {

// Draws a one-colour (symbolic) icon as it is, and in the disabled mode in the palette's colour for
// disabled text. The style's own disabled form of a dark symbolic icon stays nearly as dark as the
// enabled one, so a disabled button could not be told from an enabled one.
class GreyedIconEngine final : public QIconEngine {
public:
    explicit GreyedIconEngine(QIcon icon);

    // The icon in file (an SVG of one colour) with a greyed disabled mode.
    static QIcon fromFile(const QString& file);

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override;
    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) override;
    QSize actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) override;
    QList<QSize> availableSizes(QIcon::Mode mode, QIcon::State state) override;
    QString key() const override;
    QIconEngine* clone() const override;

private:
    QIcon m_icon;
};

}  // namespace scrubline
