#include "scrubline/search/path_shortener.h"

#include <utility>

namespace scrubline {

PathShortener::PathShortener(QString fileName, QString separator)
    : m_fileName(std::move(fileName)), m_separator(std::move(separator))
{
    // An empty separator occurs nowhere, so the whole text is one part
    // (QString::split would cut between every character instead).
    if (m_separator.isEmpty())
        m_parts = QStringList{m_fileName};
    else
        m_parts = m_fileName.split(m_separator, Qt::KeepEmptyParts);
    const QString& first = m_parts.first();
    m_hasDrive = first.size() > 1 && first.endsWith(u':');
}

QString PathShortener::caption(int width, TDirection direction, const WidthMeasure& measure) const
{
    if (m_fileName.isEmpty() || measure(m_fileName) <= width)
        return m_fileName;

    const QString ellipsis = QStringLiteral("...") + m_separator;
    const QString& last = m_parts.last();
    int used = measure(last) + measure(ellipsis);
    if (used >= width)
        return last;

    QString prefix;
    qsizetype first = 0;
    if (m_hasDrive) {
        prefix = m_parts.first() + m_separator;
        first = 1;
    }
    const int prefixWidth = measure(prefix);
    if (prefixWidth + used >= width)
        return ellipsis + last;
    used += prefixWidth;

    // Both loops stop at the first folder that does not fit; a shorter one further on is not tried.
    QString middle;
    if (direction == drFromLeft) {
        for (qsizetype i = m_parts.size() - 2; i >= first; --i) {
            QString candidate = m_parts[i] + m_separator + middle;
            if (measure(candidate) + used > width)
                break;
            middle = std::move(candidate);
        }
        return prefix + ellipsis + middle + last;
    }
    for (qsizetype i = first; i <= m_parts.size() - 2; ++i) {
        QString candidate = middle + m_parts[i] + m_separator;
        if (measure(candidate) + used > width)
            break;
        middle = std::move(candidate);
    }
    return prefix + middle + ellipsis + last;
}

}  // namespace scrubline
