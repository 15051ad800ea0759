/*
 * Wraps a QIcon in an engine that passes every mode but Disabled straight through. Disabled is
 * drawn from the Normal pixmap, recoloured in the palette's disabled button-text colour. paint and
 * pixmap both go through scaledPixmap: paint uses the painting device's pixel ratio and pixmap a
 * ratio of 1. Sizes are answered by the wrapped icon, and clone copies it into a new engine.
 */
#include "scrubline/ui/greyed_icon_engine.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPalette>

#include <utility>

namespace scrubline {

GreyedIconEngine::GreyedIconEngine(QIcon icon) : m_icon(std::move(icon)) {}

// The new engine is handed to QIcon, which owns it from then on.
QIcon GreyedIconEngine::fromFile(const QString& file) { return QIcon(new GreyedIconEngine(QIcon(file))); }

void GreyedIconEngine::paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) {
    // A painter without a device falls back to a ratio of 1.
    const qreal scale = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    painter->drawPixmap(rect, scaledPixmap(rect.size(), mode, state, scale));
}

QPixmap GreyedIconEngine::pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    return scaledPixmap(size, mode, state, 1.0);
}

QPixmap GreyedIconEngine::scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State state, qreal scale) {
    if (mode != QIcon::Disabled)
        return m_icon.pixmap(size, scale, mode, state);
    // Every drawn pixel takes the disabled colour and keeps its coverage.
    QPixmap pixmap = m_icon.pixmap(size, scale, QIcon::Normal, state);
    QPainter painter(&pixmap);
    // SourceIn keeps each pixel's alpha and replaces its colour, so anti-aliased edges stay soft
    // while the whole shape turns grey.
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(QRect(QPoint(0, 0), pixmap.size()),
                     QGuiApplication::palette().color(QPalette::Disabled, QPalette::ButtonText));
    return pixmap;
}

QSize GreyedIconEngine::actualSize(const QSize& size, QIcon::Mode mode, QIcon::State state) {
    // The recolouring never changes size, so the wrapped icon answers.
    return m_icon.actualSize(size, mode, state);
}

QList<QSize> GreyedIconEngine::availableSizes(QIcon::Mode mode, QIcon::State state) {
    return m_icon.availableSizes(mode, state);
}

QString GreyedIconEngine::key() const { return QStringLiteral("GreyedIconEngine"); }

// Every QIcon copy that detaches gets its own engine around the same wrapped icon.
QIconEngine* GreyedIconEngine::clone() const { return new GreyedIconEngine(m_icon); }

}  // namespace scrubline
