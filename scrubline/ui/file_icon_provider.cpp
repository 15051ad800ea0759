/*
 * Picks icons from names alone. A file's icon comes from the MIME type matched by its extension,
 * falling back through the type's generic icon to a plain-file icon. A location's icon comes from
 * its share form or its drive's kind, otherwise the folder icon. Both results are kept in mutable
 * hashes, so const lookups fill the caches and each key is worked out once. setDriveTypes swaps
 * the drive function and empties only the location cache.
 */
#include "scrubline/ui/file_icon_provider.h"

#include <QMimeType>
#include <QRegularExpression>

namespace scrubline {

FileIconProvider::FileIconProvider()
    : m_folder(QIcon::fromTheme(QStringLiteral("folder"), QIcon(QStringLiteral(":/icons/folder.svg")))) {}

QIcon FileIconProvider::fileIcon(const QString& fileName) const {
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    // No dot gives an empty suffix, and so does a trailing dot, so all such names share one cached
    // icon; "Report.TXT" gives "txt", so case never splits the cache.
    const QString suffix = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    const auto found = m_bySuffix.constFind(suffix);
    if (found != m_bySuffix.constEnd())
        return found.value();
    // MatchExtension keeps the lookup to the name; the file's contents are never read.
    const QMimeType mime = m_mimes.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    QIcon icon = QIcon::fromTheme(mime.iconName());
    if (icon.isNull())
        icon = QIcon::fromTheme(mime.genericIconName());
    // The last fallback, used when the theme has neither the specific nor the generic icon.
    if (icon.isNull())
        icon = QIcon::fromTheme(QStringLiteral("text-x-generic"), QIcon(QStringLiteral(":/icons/file.svg")));
    m_bySuffix.insert(suffix, icon);
    return icon;
}

QIcon FileIconProvider::folderIcon() const { return m_folder; }

void FileIconProvider::setDriveTypes(std::function<common::DriveType(const QString& root)> driveType) {
    m_driveType = std::move(driveType);
    // Icons already cached came from the old drive function and could show the wrong kind, so they
    // are dropped; file icons do not depend on it and stay.
    m_byLocation.clear();
}

QIcon FileIconProvider::locationIcon(const QString& location) const {
    const auto found = m_byLocation.constFind(location);
    if (found != m_byLocation.constEnd())
        return found.value();
    // driveRoot takes "D:" or "D:\" and nothing deeper; shareRoot takes exactly "\\server\share",
    // with or without a trailing backslash.
    static const QRegularExpression driveRoot(QStringLiteral("^[A-Za-z]:\\\\?$"));
    static const QRegularExpression shareRoot(QStringLiteral("^\\\\\\\\[^\\\\]+\\\\[^\\\\]+\\\\?$"));
    QString themeName;
    if (shareRoot.match(location).hasMatch()) {
        themeName = QStringLiteral("folder-remote");
    } else if (m_driveType && driveRoot.match(location).hasMatch()) {
        // "d:" and "d:\" both reach the drive function as "d:\", so it always gets a root ending
        // in a backslash.
        switch (m_driveType(location.left(2) + QLatin1Char('\\'))) {
        case common::DriveType::Removable:
            themeName = QStringLiteral("drive-removable-media");
            break;
        case common::DriveType::Fixed:
        case common::DriveType::RamDisk:
            themeName = QStringLiteral("drive-harddisk");
            break;
        case common::DriveType::Remote:
            themeName = QStringLiteral("folder-remote");
            break;
        case common::DriveType::CdRom:
            themeName = QStringLiteral("drive-optical");
            break;
        // Any other kind leaves the theme name empty, which falls back to the folder icon below.
        default:
            break;
        }
    }
    // A theme without the named icon also yields the folder icon; the result is cached under the
    // exact location string.
    const QIcon icon = themeName.isEmpty() ? m_folder : QIcon::fromTheme(themeName, m_folder);
    m_byLocation.insert(location, icon);
    return icon;
}

}  // namespace scrubline
