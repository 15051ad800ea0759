#include "common/posix/posix_shell.h"

#include "common/posix/descriptor.h"
#include "common/posix/host_path_parts.h"
#include "common/posix/system_failure.h"

#include <QFile>
#include <QHash>

#include <cerrno>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <variant>

namespace common {
namespace {

enum class MountTop { Unneeded, Wanted };

// A folder of found files reached safely: opened from "/" one name at a time without following a link,
// with the path it was reached by and, when asked for, the top folder of its mount, all held open.
struct ReachedFolder {
    Descriptor folder;
    QByteArray folderPath;
    Descriptor mountTop;
    QByteArray mountTopPath;
};

// The folders one call of the shell has reached, so that many files of one folder cost one walk. A
// folder swapped for a link after it was reached redirects nothing: the folder held is the one that was
// there, and each file in it is still checked to be the file found. Bounded, as each holds descriptors.
using ReachedFolders = QHash<QByteArray, std::shared_ptr<const ReachedFolder>>;
constexpr qsizetype kMostReached = 256;

std::variant<std::shared_ptr<const ReachedFolder>, ShellFailure> reachFolder(const QList<QByteArray>& parts,
                                                                             MountTop mountTop,
                                                                             ReachedFolders& reached) {
    const QByteArray key = parts.join('/');
    if (const auto it = reached.constFind(key); it != reached.constEnd())
        return *it;
    auto folder = std::make_shared<ReachedFolder>();
    folder->folder = Descriptor(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder->folder.get() < 0)
        return systemFailure(errno);
    const bool wantTop = mountTop == MountTop::Wanted;
    quint64 mount = wantTop ? mountOf(folder->folder.get()) : 0;
    if (wantTop) {
        folder->mountTop = Descriptor(::fcntl(folder->folder.get(), F_DUPFD_CLOEXEC, 0));
        folder->mountTopPath = "/";
    }
    for (const QByteArray& part : parts) {
        Descriptor next(
            ::openat(folder->folder.get(), part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0) {
            const int error = errno;
            struct stat st {};
            if (::fstatat(folder->folder.get(), part.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                S_ISLNK(st.st_mode))
                return ShellFailure{QString(), ShellFailureReason::LinkInPath, QString()};
            return systemFailure(error);
        }
        folder->folder = std::move(next);
        folder->folderPath += '/' + part;
        if (const quint64 here = wantTop ? mountOf(folder->folder.get()) : 0; here != mount) {
            mount = here;
            folder->mountTop = Descriptor(::fcntl(folder->folder.get(), F_DUPFD_CLOEXEC, 0));
            folder->mountTopPath = folder->folderPath;
        }
    }
    if (reached.size() >= kMostReached)
        reached.clear();
    reached.insert(key, folder);
    return folder;
}

// A found file reached safely: its folder held open, its name inside it, and what it is now.
struct CheckedFile {
    std::shared_ptr<const ReachedFolder> at;
    QByteArray name;
    QByteArray hostPath;
};

// Reaches the file's folder, then checks the last name inside it. The failure carries no path; the
// caller adds it.
std::variant<CheckedFile, ShellFailure> checkFile(const QString& host, const std::optional<FileIdentity>& identity,
                                                  MountTop mountTop, ReachedFolders& reached) {
    auto split = splitHostPath(host);
    if (const ShellFailure* failure = std::get_if<ShellFailure>(&split))
        return *failure;
    HostPathParts& parts = std::get<HostPathParts>(split);
    auto folder = reachFolder(parts.folders, mountTop, reached);
    if (const ShellFailure* failure = std::get_if<ShellFailure>(&folder))
        return *failure;

    CheckedFile file;
    file.at = std::move(std::get<std::shared_ptr<const ReachedFolder>>(folder));
    file.name = std::move(parts.name);
    file.hostPath = file.at->folderPath + '/' + file.name;

    struct stat st {};
    if (::fstatat(file.at->folder.get(), file.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return systemFailure(errno);
    if (!S_ISREG(st.st_mode))
        return ShellFailure{QString(), ShellFailureReason::Changed, QString()};
    if (identity && (identity->device != quint64(st.st_dev) || identity->inode != quint64(st.st_ino)))
        return ShellFailure{QString(), ShellFailureReason::Changed, QString()};
    return file;
}

std::optional<ShellFailure> unlinkChecked(const CheckedFile& file) {
    if (::unlinkat(file.at->folder.get(), file.name.constData(), 0) != 0)
        return systemFailure(errno);
    return std::nullopt;
}

std::optional<ShellFailure> trashChecked(FreedesktopTrash& trash, const CheckedFile& file) {
    return trash.moveToTrash(TrashSource{file.at->folder.get(), file.name, file.hostPath, file.at->mountTop.get(),
                                         file.at->mountTopPath});
}

}  // namespace

PosixShell::PosixShell(Resolver resolver, QByteArray dataHome)
    : m_resolver(std::move(resolver)), m_dataHome(std::move(dataHome)) {}

template <typename Remove>
QList<ShellFailure> PosixShell::each(const QList<ShellFile>& files, Remove remove, bool findMountTop) {
    QList<ShellFailure> failures;
    ReachedFolders reached;
    for (const ShellFile& file : files) {
        std::optional<ShellFailure> failure;
        const std::optional<QString> host = m_resolver(file.path);
        if (!host) {
            failure = ShellFailure{QString(), ShellFailureReason::Unresolved, QString()};
        } else {
            auto checked =
                checkFile(*host, file.identity, findMountTop ? MountTop::Wanted : MountTop::Unneeded, reached);
            if (auto* bad = std::get_if<ShellFailure>(&checked))
                failure = std::move(*bad);
            else
                failure = remove(std::get<CheckedFile>(checked));
        }
        if (failure) {
            failure->path = file.path;
            failures.append(std::move(*failure));
        }
    }
    return failures;
}

QList<ShellFailure> PosixShell::deleteFiles(const QList<ShellFile>& files) {
    return each(files, unlinkChecked, false);
}

QList<ShellFailure> PosixShell::recycleFiles(const QList<ShellFile>& files) {
    FreedesktopTrash trash(m_dataHome.isEmpty() ? FreedesktopTrash::defaultDataHome() : m_dataHome);
    return each(files, [&trash](const CheckedFile& file) { return trashChecked(trash, file); }, true);
}

}  // namespace common
