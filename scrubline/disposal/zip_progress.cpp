/*
 * Turns the zip component's per-file and per-chunk notifications into the progress window's title,
 * path line and bar, and its positive message codes into an error box. A NewFile notification
 * resets the bar to one step per 32 KiB of the file, and each FileProgress advances it by one
 * without passing the maximum. Every notification ends by letting pending window events through.
 */
#include "scrubline/disposal/zip_progress.h"

#include "scrubline/search/run_view.h"

#include <algorithm>
#include <limits>

namespace scrubline {

namespace {
constexpr int kStatusRight = 1;
constexpr qint64 kBytesPerStep = 32768;
}  // namespace

ZipProgress::ZipProgress(RunView& view, std::function<QString()> archiveName,
                         std::function<void(const QString&)> showMessage)
    : m_view(view), m_archiveName(std::move(archiveName)), m_showMessage(std::move(showMessage)) {}

void ZipProgress::progress(int kind, const QString& fileName, qint64 fileSize) {
    if (kind == NewFile) {
        QString path = fileName;
        path.replace(QLatin1Char('/'), QLatin1Char('\\'));
        m_view.setProgressTitle(path.section(QLatin1Char('\\'), -1));
        // Only the exact right status text "Extracting files..." gives "From '"; any other text,
        // an empty one included, gives "To '".
        const bool extracting = m_view.statusText(kStatusRight) == QLatin1String("Extracting files...");
        m_view.setProgressPath((extracting ? QStringLiteral("From '") : QStringLiteral("To '")) + m_archiveName() +
                               QLatin1Char('\''));
        // Example: a 100,000-byte file gives 100000 / 32768 = 3 steps; a file under 32 KiB gives
        // 0, which is clamped to 1.
        m_maximum = int(std::clamp<qint64>(fileSize / kBytesPerStep, 1, std::numeric_limits<int>::max()));
        m_position = 0;
        m_view.setProgressMaximum(m_maximum);
        // A file smaller than one step starts with its single step already filled.
        if (fileSize < kBytesPerStep)
            ++m_position;
        m_view.setProgressPosition(m_position);
    } else if (kind == FileProgress && m_position < m_maximum) {
        m_view.setProgressPosition(++m_position);
    }
    m_view.processEvents();
}

void ZipProgress::message(int code, const QString& text) {
    // Zero and negative codes show nothing.
    if (code > 0)
        m_showMessage(QStringLiteral("Error Msg: ") + text);
}

}  // namespace scrubline
