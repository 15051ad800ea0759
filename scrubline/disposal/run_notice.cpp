/*
 * Builds the summary and body of the desktop notice after an unattended run, from what the
 * disposal added to the counters.
 */
#include "scrubline/disposal/run_notice.h"

#include "common/shown_text.h"

#include <QStringList>

namespace scrubline {

std::optional<common::DesktopNotification> unattendedRunNotice(qsizetype found, const StatCounters& done,
                                                               const QString& leftOutLog, const QLocale& locale) {
    // A run that found nothing gets no notice.
    if (found <= 0)
        return std::nullopt;
    QStringList parts;
    if (done.DeletedCount > 0)
        parts << (done.DeletedCount == 1 ? QStringLiteral("1 file deleted")
                                         : QStringLiteral("%1 files deleted").arg(locale.toString(done.DeletedCount)));
    if (done.RecycledCount > 0)
        parts << QStringLiteral("%1 moved to the Trash").arg(locale.toString(done.RecycledCount));
    if (done.ArchivedCount > 0)
        parts << QStringLiteral("%1 archived").arg(locale.toString(done.ArchivedCount));
    common::DesktopNotification notice;
    if (parts.isEmpty()) {
        // This happens when all three counts are zero, even though files were found.
        notice.summary = QStringLiteral("Scrubline disposed of no file");
    } else {
        // Decimal units, as the cleaner counts a kilobyte as 1000 bytes.
        const qint64 freed = done.DeletedSize + done.RecycledSize + done.ArchivedSize;
        // For example, with SI units and one decimal, 1,234,567,890 freed bytes read "1.2 GB".
        notice.summary = QStringLiteral("Scrubline freed %1: %2")
                             .arg(locale.formattedDataSize(freed, 1, QLocale::DataSizeSIFormat),
                                  parts.join(QStringLiteral(", ")));
    }
    // The body is set only when a log path is given.
    if (!leftOutLog.isEmpty())
        notice.body = QStringLiteral("Some files were left out; see %1").arg(common::shownText(leftOutLog));
    return notice;
}

}  // namespace scrubline
