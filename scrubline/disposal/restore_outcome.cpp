/*
 * Words a restore's extract report against the number of files asked for, producing a one-line
 * status and a longer message box text.
 */
#include "scrubline/disposal/restore_outcome.h"

#include "common/shown_text.h"

#include <QStringList>

namespace scrubline {

namespace {
QString count(int n, const char* one, const char* many) {
    // For example, count(3, "file", "files") gives "3 files".
    return n == 1 ? QStringLiteral("1 ") + QLatin1String(one) : QStringLiteral("%1 ").arg(n) + QLatin1String(many);
}
}  // namespace

QString RestoreOutcome::statusText() const {
    if (complete())
        return QStringLiteral("Complete!");
    QStringList reasons;
    if (m_report.existing > 0)
        reasons << count(m_report.existing, "already exists", "already exist");
    if (m_report.notNewer > 0)
        reasons << count(m_report.notNewer, "is not newer", "are not newer");
    if (m_report.notThere > 0)
        reasons << count(m_report.notThere, "is not in the folder", "are not in the folder");
    // For example, asked 5, written 2 and skipped 1 leaves 2 failed.
    const int failed = m_asked - m_report.written - m_report.skipped;
    // Problems with no count to explain them still add a reason. The count is clamped at 0 when
    // written plus skipped exceed asked.
    if (failed > 0 || (reasons.isEmpty() && !m_report.problems.isEmpty()))
        reasons << QStringLiteral("%1 could not be restored").arg(qMax(failed, 0));
    // For example: "2 of 5 files restored: 1 already exists, 2 could not be restored".
    QString text = QStringLiteral("%1 of %2 restored").arg(m_report.written).arg(count(m_asked, "file", "files"));
    if (!reasons.isEmpty())
        text += QStringLiteral(": ") + reasons.join(QStringLiteral(", "));
    return text;
}

QString RestoreOutcome::boxText() const {
    QStringList lines{statusText() + QLatin1Char('.')};
    if (m_report.existing > 0)
        lines << QStringLiteral("Check \"Overwrite existing files\" to replace files that exist.");
    if (!m_report.problems.isEmpty()) {
        // A blank line sets the problem list apart.
        lines << QString();
        for (const QString& problem : m_report.problems)
            lines << common::shownText(problem);
    }
    return lines.join(QLatin1Char('\n'));
}

}  // namespace scrubline
