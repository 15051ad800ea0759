#include "common/posix/host_file_system.h"

#include "common/file_name.h"
#include "common/posix/posix_folder_listing.h"
#include "common/windows_path.h"

#include <QFile>
#include <QFileInfo>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

bool equalIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i];
        char y = b[i];
        if (x >= 'a' && x <= 'z')
            x = char(x - ('a' - 'A'));
        if (y >= 'a' && y <= 'z')
            y = char(y - ('a' - 'A'));
        if (x != y)
            return false;
    }
    return true;
}

QByteArray joined(const QByteArray& folder, const QByteArray& name) {
    return folder.endsWith('/') ? folder + name : folder + '/' + name;
}

// The host path of a Windows path, and whether every name in it was found.
struct Resolution {
    QByteArray hostPath;
    bool found = false;
};

std::optional<Resolution> resolve(const DriveMap& map, const QString& windowsPath) {
    const std::optional<WindowsPath> path = splitWindowsPath(windowsPath);
    if (!path)
        return std::nullopt;
    QString base;
    if (path->isShare()) {
        const auto folder = map.share(path->shareRoot);
        if (!folder)
            return std::nullopt;
        base = *folder;
    } else {
        const auto mapping = map.letter(path->letter);
        if (!mapping)
            return std::nullopt;
        base = mapping->hostFolder;
    }
    Resolution result{QFile::encodeName(base), true};
    struct stat st {};
    // Nearly always every name is spelled as on disk: one lstat of the whole path settles it.
    QByteArray exactPath = result.hostPath;
    bool plain = true;
    for (const QString& name : path->names) {
        const QByteArray encoded = QFile::encodeName(name);
        plain = plain && !encoded.contains('\0');
        exactPath = joined(exactPath, encoded);
    }
    if (plain && !path->names.isEmpty() && ::lstat(exactPath.constData(), &st) == 0)
        return Resolution{exactPath, true};
    if (::stat(result.hostPath.constData(), &st) != 0)
        result.found = false;
    for (const QString& name : path->names) {
        const QByteArray wanted = QFile::encodeName(name);
        if (result.found && wanted.contains('\0'))
            result.found = false;
        if (result.found) {
            const QByteArray exact = joined(result.hostPath, wanted);
            if (::lstat(exact.constData(), &st) == 0) {
                result.hostPath = exact;
                continue;
            }
            result.found = false;
            if (auto listing = PosixFolderListing::open(result.hostPath)) {
                const std::string_view wantedView(wanted.constData(), std::size_t(wanted.size()));
                for (std::size_t i = 0; i < listing->count(); ++i) {
                    const std::string_view candidate = listing->entry(i).name;
                    if (equalIgnoringAsciiCase(candidate, wantedView)) {
                        result.hostPath = joined(result.hostPath, QByteArray(candidate.data(), qsizetype(candidate.size())));
                        result.found = true;
                        break;
                    }
                }
            }
            if (result.found)
                continue;
        }
        result.hostPath = joined(result.hostPath, wanted);
    }
    return result;
}

// stat of a resolved path; false when a name was not found or the path does not exist.
bool statResolved(const DriveMap& map, const QString& windowsPath, struct stat& st) {
    const auto resolution = resolve(map, windowsPath);
    return resolution && resolution->found && ::stat(resolution->hostPath.constData(), &st) == 0;
}

}  // namespace

HostFileSystem::HostFileSystem(DriveMap driveMap) : m_driveMap(std::move(driveMap)) {}

DriveType HostFileSystem::driveType(const QString& root) const {
    const std::optional<WindowsPath> path = splitWindowsPath(root);
    if (!path || !path->names.isEmpty())
        return DriveType::NoRootDir;
    if (!path->isShare()) {
        // A drive letter keeps its type while its medium is out or its network is away, as a removable
        // drive without a disk does: an unplugged stick's mount folder simply vanishes here.
        const auto mapping = m_driveMap.letter(path->letter);
        return mapping ? mapping->type : DriveType::NoRootDir;
    }
    // A share is network only while it answers, that is while its host folder is there.
    const auto shareFolder = m_driveMap.share(path->shareRoot);
    struct stat st {};
    if (!shareFolder || ::stat(QFile::encodeName(*shareFolder).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return DriveType::NoRootDir;
    return DriveType::Remote;
}

std::optional<QString> HostFileSystem::hostPath(const QString& windowsPath) const {
    const auto resolution = resolve(m_driveMap, windowsPath);
    if (!resolution)
        return std::nullopt;
    return QFile::decodeName(resolution->hostPath);
}

bool HostFileSystem::exists(const QString& windowsPath) const {
    struct stat st {};
    return statResolved(m_driveMap, windowsPath, st);
}

bool HostFileSystem::fileExists(const QString& windowsPath) const {
    struct stat st {};
    return statResolved(m_driveMap, windowsPath, st) && !S_ISDIR(st.st_mode);
}

bool HostFileSystem::folderExists(const QString& windowsPath) const {
    struct stat st {};
    return statResolved(m_driveMap, windowsPath, st) && S_ISDIR(st.st_mode);
}

std::unique_ptr<FolderListing> HostFileSystem::openFolder(const QString& windowsPath) const {
    const auto resolution = resolve(m_driveMap, windowsPath);
    if (!resolution || !resolution->found)
        return nullptr;
    return PosixFolderListing::open(resolution->hostPath);
}

std::optional<QString> HostFileSystem::windowsPath(const QString& hostPath) const {
    // The drive map holds host folders with their links resolved; so must the path.
    const QString canonical = QFileInfo(hostPath).canonicalFilePath();
    return m_driveMap.windowsPath(canonical.isEmpty() ? hostPath : canonical);
}

}  // namespace common

namespace common {

namespace {

// The names of path below folder ("/" or a folder without its trailing "/"), or nullopt when path is not
// folder itself or below it.
std::optional<QByteArray> below(const QByteArray& path, const QByteArray& folder) {
    if (folder == "/")
        return path.mid(1);
    if (path == folder)
        return QByteArray();
    if (path.startsWith(folder) && path.at(folder.size()) == '/')
        return path.mid(folder.size() + 1);
    return std::nullopt;
}

// The host folder with its links resolved, as a found folder's path is.
QByteArray canonicalFolder(const QString& folder) {
    const QString canonical = QFileInfo(folder).canonicalFilePath();
    return QFile::encodeName(canonical.isEmpty() ? folder : canonical);
}

}  // namespace

std::optional<QString> HostFileSystem::windowsPathOf(const QByteArray& hostFolder,
                                                     const WindowsPath& preferred) const {
    std::optional<QByteArray> rest;
    QString root;
    if (preferred.isShare()) {
        if (const auto folder = m_driveMap.share(preferred.shareRoot)) {
            rest = below(hostFolder, canonicalFolder(*folder));
            root = preferred.shareRoot;
        }
    } else if (const auto mapping = m_driveMap.letter(preferred.letter)) {
        rest = below(hostFolder, canonicalFolder(mapping->hostFolder));
        root = QString(preferred.letter) + QLatin1Char(':');
    }
    // Another drive that holds the place, the one nearest to it first.
    qsizetype nearest = -1;
    for (char16_t letter = u'A'; !rest && letter <= u'Z'; ++letter) {
        const auto mapping = m_driveMap.letter(QChar(letter));
        if (!mapping)
            continue;
        const QByteArray folder = canonicalFolder(mapping->hostFolder);
        if (const auto names = below(hostFolder, folder); names && folder.size() > nearest) {
            nearest = folder.size();
            root = QString(QChar(letter)) + QLatin1Char(':');
            rest = names;
        }
    }
    if (!rest)
        return std::nullopt;
    QString windows = root;
    for (const QByteArray& name : rest->split('/')) {
        if (name.isEmpty())
            continue;
        if (!hasWindowsForm(std::string_view(name.constData(), std::size_t(name.size()))))
            return std::nullopt;
        windows += QLatin1Char('\\') + QString::fromUtf8(name);
    }
    return windows + QLatin1Char('\\');
}

SearchRoot HostFileSystem::openSearchRoot(const QString& windowsPath) const {
    SearchRoot root;
    const auto resolution = resolve(m_driveMap, windowsPath);
    if (!resolution || !resolution->found)
        return root;
    auto listing = PosixFolderListing::open(resolution->hostPath, &root.gap);
    if (!listing)
        return root;
    // Where the open led, from the kernel's own record of the descriptor.
    char target[PATH_MAX];
    const QByteArray fdLink = "/proc/self/fd/" + QByteArray::number(listing->descriptor());
    const ssize_t length = ::readlink(fdLink.constData(), target, sizeof target);
    const QByteArray reached = length > 0 ? QByteArray(target, length) : resolution->hostPath;
    QByteArray named = resolution->hostPath;
    while (named.size() > 1 && named.endsWith('/'))
        named.chop(1);
    if (reached == named) {
        root.windowsPath = windowsPath;
    } else {
        const auto split = splitWindowsPath(windowsPath);
        const auto resolved = split ? windowsPathOf(reached, *split) : std::nullopt;
        if (!resolved) {
            root.gap = SearchGap::OutsideDrives;
            return root;
        }
        root.windowsPath = *resolved;
    }
    root.listing = std::move(listing);
    return root;
}

}  // namespace common
