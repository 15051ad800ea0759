/*
 * Flags a Delete entry with no age condition that would sweep the whole disk, a system folder or
 * the home folder. warning filters on action and age, hostFolders maps the entry's location to
 * host folders through the drive map, and reach tests each one. Every comparison runs on keys:
 * cleaned paths with A to Z lowered.
 */
#include "scrubline/model/reach_guard.h"

#include "common/shown_text.h"
#include "scrubline/model/condition.h"

#include <QDir>

namespace scrubline {

namespace {

// Folders whose loss breaks the system.
const QStringList kSystemFolders{QStringLiteral("/usr"), QStringLiteral("/etc"), QStringLiteral("/boot"),
                                 QStringLiteral("/var/lib"), QStringLiteral("/bin"), QStringLiteral("/sbin")};

// Only A to Z are lowered and every other character keeps its case, so "/Usr/Ä" becomes "/usr/Ä".
QString folded(const QString& path) {
    QString out = path;
    for (QChar& c : out)
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            c = QChar(c.unicode() + ('a' - 'A'));
    return out;
}

// A clean absolute path, compared a to z in either case.
QString key(const QString& path) { return folded(QDir::cleanPath(path)); }

// The added slash keeps "/usrx" from counting as inside "/usr". For the root folder the prefix is
// "/" itself, because "//" would match nothing.
bool isAtOrBelow(const QString& path, const QString& folder) {
    return path == folder || (folder == QLatin1String("/") ? path.startsWith(folder)
                                                           : path.startsWith(folder + QLatin1Char('/')));
}

// "/lib", "/lib64", "/libx32" and their like.
std::optional<QString> libFolderAtOrAbove(const QString& path) {
    // The first name after the leading slash, so "/lib64/x" counts as inside "/lib64" and
    // "/usr/lib" gives nothing here.
    const QString first = path.section(QLatin1Char('/'), 1, 1);
    if (first.startsWith(QLatin1String("lib")))
        return QLatin1Char('/') + first;
    return std::nullopt;
}

}  // namespace

// The home folder is keyed like the host folders it is compared with. An empty one stays empty and
// turns the home check off.
ReachGuard::ReachGuard(common::DriveMap drives, QString homeFolder)
    : m_drives(std::move(drives)), m_home(key(homeFolder)) {}

QStringList ReachGuard::hostFolders(const QString& path) const {
    // C: mapped to "/" with rest "Windows\Temp" gives "//Windows/Temp", which is cleaned and
    // lowered to "/windows/temp".
    const auto below = [](const QString& root, QString rest) {
        rest.replace(QLatin1Char('\\'), QLatin1Char('/'));
        return key(root + QLatin1Char('/') + rest);
    };
    QStringList folders;
    // Only a mapped letter yields a folder. UNC, relative and unmapped paths yield none and so
    // never warn.
    if (path.size() >= 3 && path.at(1) == QLatin1Char(':') && path.at(2) == QLatin1Char('\\')) {
        if (const std::optional<common::DriveMapping> drive = m_drives.letter(path.at(0)))
            folders << below(drive->hostFolder, path.mid(3));
    } else if (path.startsWith(QLatin1Char('\\')) && !path.startsWith(QLatin1String("\\\\"))) {
        // The same folder on every drive the scanner searches.
        for (char letter = 'A'; letter <= 'Z'; ++letter) {
            const std::optional<common::DriveMapping> drive = m_drives.letter(QLatin1Char(letter));
            if (drive && drive->type != common::DriveType::Unknown && drive->type != common::DriveType::CdRom)
                folders << below(drive->hostFolder, path.mid(1));
        }
    }
    return folders;
}

// The whole disk is checked first, then the system folders, then home. With subfolders a folder
// above a system folder counts and the text names that system folder: "/var" gives "in the system
// folder /var/lib".
std::optional<QString> ReachGuard::reach(const QString& folder, bool subfolders) const {
    if (folder == QLatin1String("/"))
        return QStringLiteral("on the whole disk");
    QStringList system = kSystemFolders;
    if (const std::optional<QString> lib = libFolderAtOrAbove(folder))
        system << *lib;
    for (const QString& systemFolder : system)
        if (isAtOrBelow(folder, systemFolder) || (subfolders && isAtOrBelow(systemFolder, folder)))
            return QStringLiteral("in the system folder %1")
                .arg(isAtOrBelow(folder, systemFolder) ? folder : systemFolder);
    // The home folder itself always counts and a folder above it only with subfolders. A folder
    // inside home never does.
    if (!m_home.isEmpty() && (folder == m_home || (subfolders && isAtOrBelow(m_home, folder))))
        return folder == m_home ? QStringLiteral("in your home folder")
                                : QStringLiteral("in %1, which holds your home folder").arg(folder);
    return std::nullopt;
}

std::optional<QString> ReachGuard::warning(const CleanupEntry& entry) const {
    // Actions are compared exactly, and a size condition does not matter.
    if (entry.Action != QLatin1String("Delete") || conditionOperator(entry.Age) != fctNone)
        return std::nullopt;
    const bool subfolders = entry.Sub == QLatin1String("Yes");
    for (const QString& folder : hostFolders(entry.Path)) {
        if (const std::optional<QString> where = reach(folder, subfolders))
            return QStringLiteral("This entry deletes every %1 %2 at once, without the Trash.")
                .arg(common::shownText(entry.Spec.trimmed().isEmpty() ? QStringLiteral("*.tmp") : entry.Spec),
                     common::shownText(*where));
    }
    return std::nullopt;
}

}  // namespace scrubline
