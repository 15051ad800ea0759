/*
 * Builds the plain-text log of one run and writes it as a state file: the header, then the
 * omissions (a summary and every entry, or one line saying nothing was left out), then notes,
 * disposal messages and errors, each block after a blank line.
 */
#include "scrubline/search/run_log.h"

#include "common/private_state_file.h"

namespace scrubline {

QString RunLog::text() const {
    QStringList lines{QStringLiteral("Scrubline, %1 run of %2").arg(kind, when.toString(Qt::ISODate))};
    if (omissions.isEmpty()) {
        lines << QStringLiteral("Nothing was left out.");
    } else {
        lines << QString() << QStringLiteral("Summary:") << omissions.summaryLines() << QString()
              << QStringLiteral("Everything left out:") << omissions.allLines();
    }
    if (!notes.isEmpty())
        lines << QString() << notes;
    if (!disposalMessages.isEmpty())
        lines << QString() << QStringLiteral("Disposal:") << disposalMessages;
    if (!errors.isEmpty())
        lines << QString() << QStringLiteral("Errors:") << errors;
    // Lines are joined with newlines and a final newline ends the last one.
    return lines.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

QString RunLog::writeTo(const QString& folder) const {
    return common::writePrivateStateFile(folder, fileName(), text().toUtf8());
}

}  // namespace scrubline
