#include "scrubline/ui/file_label.h"

#include <QEvent>
#include <QFontMetrics>

namespace scrubline {

TFileLabel::TFileLabel(QWidget* parent) : QLabel(parent)
{
    setWordWrap(false);
    // A path may hold "<" or "&"; it is shown as written.
    setTextFormat(Qt::PlainText);
    // The width is given to the label, never taken from its caption.
    setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
}

void TFileLabel::setFileName(const QString& fileName)
{
    m_shortener = PathShortener(fileName, m_shortener.separator());
    recompute();
}

void TFileLabel::setSeparator(const QString& separator)
{
    m_shortener = PathShortener(m_shortener.fileName(), separator);
    recompute();
}

void TFileLabel::setDirection(TDirection direction)
{
    m_direction = direction;
    recompute();
}

void TFileLabel::resizeEvent(QResizeEvent* event)
{
    QLabel::resizeEvent(event);
    recompute();
}

void TFileLabel::changeEvent(QEvent* event)
{
    QLabel::changeEvent(event);
    if (event->type() == QEvent::FontChange)
        recompute();
}

void TFileLabel::recompute()
{
    const QFontMetrics metrics = fontMetrics();
    const auto measure = [&metrics](const QString& text) { return metrics.horizontalAdvance(text); };
    setText(m_shortener.caption(contentsRect().width(), m_direction, measure));
}

}  // namespace scrubline
