/*
 * Serves the extract dialog through the file system interface. It lists drive roots that exist and
 * are not CD-ROMs, and the sorted folder names inside a Windows folder. It also takes typed text
 * as the target folder: the text must be an absolute Windows path, which is mapped to a host path
 * and then opened through DestinationFolder with its flag set.
 */
#include "scrubline/disposal/extract_folders.h"

#include "common/destination_folder.h"
#include "common/file_system.h"
#include "common/windows_path.h"

#include <algorithm>

namespace scrubline {

QStringList ExtractFolders::drives() const {
    QStringList roots;
    for (char letter = 'A'; letter <= 'Z'; ++letter) {
        const QString root = QStringLiteral("%1:\\").arg(QLatin1Char(letter));
        const common::DriveType type = m_fileSystem.driveType(root);
        // NoRootDir marks a letter with no drive behind it.
        if (type != common::DriveType::NoRootDir && type != common::DriveType::CdRom)
            roots << root;
    }
    return roots;
}

QStringList ExtractFolders::subfolders(const QString& windowsFolder) const {
    QStringList names;
    const std::unique_ptr<common::FolderListing> listing = m_fileSystem.openFolder(windowsFolder);
    if (!listing)
        return names;
    for (std::size_t i = 0; i < listing->count(); ++i) {
        const common::FolderEntry entry = listing->entry(i);
        // Only entries of the Folder kind are kept; their names arrive as UTF-8 bytes.
        if (entry.kind == common::EntryKind::Folder)
            names << QString::fromUtf8(entry.name.data(), qsizetype(entry.name.size()));
    }
    // The sort ignores case, so "b" falls between "A" and "C".
    std::sort(names.begin(), names.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    return names;
}

std::optional<QString> ExtractFolders::create(const QString& text, QString* why) const {
    // Clearing first means every early nullopt carries an empty reason.
    why->clear();
    QString path = text;
    // "C:\tmp\" becomes "C:\tmp", but "C:\" has only three characters and keeps its backslash, so
    // it stays a root.
    if (path.endsWith(QLatin1Char('\\')) && path.size() > 3)
        path.chop(1);
    // "C:tmp" has a colon at index 1 and no separator at index 2, so it is rejected.
    const bool driveRelative = path.size() > 2 && path.at(1) == QLatin1Char(':') &&
                               path.at(2) != QLatin1Char('\\') && path.at(2) != QLatin1Char('/');
    if (path.isEmpty() || driveRelative || !common::splitWindowsPath(path))
        return std::nullopt;
    const std::optional<QString> host = m_fileSystem.hostPath(path);
    if (!host)
        return std::nullopt;
    if (!common::DestinationFolder::open(*host, why, true))
        return std::nullopt;
    return host;
}

}  // namespace scrubline
