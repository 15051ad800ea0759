/*
 * Collects omissions as escaped "path: reason" lines, dropping exact repeats. Permission denials
 * are kept as paths only and every other reason as a whole line. summaryLines and statusLine
 * render these two lists in a long and a short form.
 */
#include "scrubline/search/omission_report.h"

#include "common/folder_listing.h"
#include "common/shown_text.h"

namespace scrubline {

namespace {

// Enough names for the user to see which part of the disk it is.
constexpr qsizetype kDeniedNamed = 3;

QString deniedPhrase(qsizetype count) {
    return count == 1 ? QStringLiteral("1 folder could not be read (no permission)")
                      : QStringLiteral("%1 folders could not be read (no permission)").arg(count);
}

}  // namespace

void OmissionReport::add(const QString& path, const QString& text) {
    const QString line = common::shownText(path) + QStringLiteral(": ") + common::shownText(text);
    // Repeats are judged on the escaped line, so the same path with a different reason is kept.
    if (m_seen.contains(line))
        return;
    m_seen.insert(line);
    m_all << line;
    if (text == common::searchGapText(common::SearchGap::Unreadable))
        m_denied << common::shownText(path);
    else
        m_other << line;
}

void OmissionReport::clear() {
    m_denied.clear();
    m_other.clear();
    m_all.clear();
    m_seen.clear();
}

QStringList OmissionReport::summaryLines() const {
    QStringList lines;
    if (!m_denied.isEmpty()) {
        // E.g. five denied paths give "5 folders could not be read (no permission): a, b, c and 2
        // more".
        QString line = deniedPhrase(m_denied.size()) + QStringLiteral(": ") +
                       m_denied.mid(0, kDeniedNamed).join(QStringLiteral(", "));
        if (m_denied.size() > kDeniedNamed)
            line += QStringLiteral(" and %1 more").arg(m_denied.size() - kDeniedNamed);
        lines << line;
    }
    return lines + m_other;
}

QString OmissionReport::statusLine() const {
    QStringList parts;
    if (!m_denied.isEmpty())
        parts << deniedPhrase(m_denied.size());
    if (!m_other.isEmpty())
        parts << (m_other.size() == 1 ? QStringLiteral("1 other file or folder left out")
                                      : QStringLiteral("%1 other files or folders left out").arg(m_other.size()));
    // Empty when nothing was left out; with both kinds present, the two phrases are joined by ";
    // ".
    return parts.join(QStringLiteral("; "));
}

}  // namespace scrubline
