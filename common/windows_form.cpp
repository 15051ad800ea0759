/*
 * Maps a host path to Windows form by trying each mapped drive letter, then each share, keeping
 * the one whose folder leaves the shortest rest.
 */
#include "common/windows_form.h"

#include <QDir>

namespace common {

namespace {

// The part of path below folder ("" for the folder itself); nullopt when folder does not hold it.
std::optional<QString> below(const QString& folder, const QString& path) {
    const QString base = QDir::cleanPath(folder);
    // A root host folder holds every absolute path; mid(1) drops the leading slash.
    if (base == QLatin1String("/"))
        return path.mid(1);
    if (path == base)
        return QString();
    // The slash keeps "/data" from holding "/database".
    if (path.startsWith(base + QLatin1Char('/')))
        return path.mid(base.size() + 1);
    return std::nullopt;
}

}  // namespace

std::optional<QString> windowsFormOf(const DriveMap& map, const QString& hostPath) {
    const QString path = QDir::cleanPath(hostPath);
    if (!path.startsWith(QLatin1Char('/')))
        return std::nullopt;
    std::optional<QString> best;
    qsizetype bestRest = -1;
    auto consider = [&](const QString& root, const QString& folder) {
        const std::optional<QString> rest = below(folder, path);
        // Ties keep the first one tried, so a letter wins over a share and A over later letters;
        // "/srv/a/b" under D: at "/srv" (rest "a/b") and E: at "/srv/a" (rest "b") gives "E:\b".
        if (!rest || (best && rest->size() >= bestRest))
            return;
        bestRest = rest->size();
        QString windows = rest->isEmpty() ? root : root + *rest;
        best = windows.replace(QLatin1Char('/'), QLatin1Char('\\'));
    };
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        if (const std::optional<DriveMapping> mapping = map.letter(QLatin1Char(letter)))
            consider(QStringLiteral("%1:\\").arg(QLatin1Char(letter)), mapping->hostFolder);
    }
    for (const ShareMapping& share : map.shares())
        consider(share.root + QLatin1Char('\\'), share.hostFolder);
    return best;
}

}  // namespace common
