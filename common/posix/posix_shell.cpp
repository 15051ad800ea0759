#include "common/posix/posix_shell.h"

#include "common/posix/descriptor.h"
#include "common/posix/host_path_parts.h"
#include "common/posix/system_failure.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <variant>

namespace common {
namespace {

// A found file reached safely: its folder held open, its name inside it, and what it is now.
struct CheckedFile {
    Descriptor folder;
    QByteArray folderPath;
    QByteArray name;
    QByteArray hostPath;
    // The top folder of the folder's mount, held open too, when the caller asked for it.
    Descriptor mountTop;
    QByteArray mountTopPath;
};

enum class MountTop { Unneeded, Wanted };

// Opens every folder of the host path from "/" without following links, then checks the last name
// inside the last folder. The failure carries no path; the caller adds it.
std::variant<CheckedFile, ShellFailure> checkFile(const QString& host, const std::optional<FileIdentity>& identity,
                                                  MountTop mountTop) {
    auto split = splitHostPath(host);
    if (const ShellFailure* failure = std::get_if<ShellFailure>(&split))
        return *failure;
    const QList<QByteArray> parts = std::move(std::get<HostPathParts>(split).folders);

    CheckedFile file;
    file.name = std::move(std::get<HostPathParts>(split).name);
    file.folder = Descriptor(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (file.folder.get() < 0)
        return systemFailure(errno);
    const bool wantTop = mountTop == MountTop::Wanted;
    quint64 mount = wantTop ? mountOf(file.folder.get()) : 0;
    if (wantTop) {
        file.mountTop = Descriptor(::fcntl(file.folder.get(), F_DUPFD_CLOEXEC, 0));
        file.mountTopPath = "/";
    }
    for (const QByteArray& part : parts) {
        Descriptor next(::openat(file.folder.get(), part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0) {
            const int error = errno;
            struct stat st {};
            if (::fstatat(file.folder.get(), part.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                return ShellFailure{QString(), ShellFailureReason::LinkInPath, QString()};
            return systemFailure(error);
        }
        file.folder = std::move(next);
        file.folderPath += '/' + part;
        if (const quint64 here = wantTop ? mountOf(file.folder.get()) : 0; here != mount) {
            mount = here;
            file.mountTop = Descriptor(::fcntl(file.folder.get(), F_DUPFD_CLOEXEC, 0));
            file.mountTopPath = file.folderPath;
        }
    }
    file.hostPath = file.folderPath + '/' + file.name;

    struct stat st {};
    if (::fstatat(file.folder.get(), file.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return systemFailure(errno);
    if (!S_ISREG(st.st_mode))
        return ShellFailure{QString(), ShellFailureReason::Changed, QString()};
    if (identity && (identity->device != quint64(st.st_dev) || identity->inode != quint64(st.st_ino)))
        return ShellFailure{QString(), ShellFailureReason::Changed, QString()};
    return file;
}

std::optional<ShellFailure> unlinkChecked(const CheckedFile& file) {
    if (::unlinkat(file.folder.get(), file.name.constData(), 0) != 0)
        return systemFailure(errno);
    return std::nullopt;
}

std::optional<ShellFailure> trashChecked(FreedesktopTrash& trash, const CheckedFile& file) {
    return trash.moveToTrash(TrashSource{file.folder.get(), file.name, file.hostPath, file.mountTop.get(),
                                         file.mountTopPath});
}

}  // namespace

PosixShell::PosixShell(Resolver resolver, QByteArray dataHome)
    : m_resolver(std::move(resolver)), m_dataHome(std::move(dataHome)) {}

template <typename Remove>
QList<ShellFailure> PosixShell::each(const QList<ShellFile>& files, Remove remove, bool findMountTop) {
    QList<ShellFailure> failures;
    for (const ShellFile& file : files) {
        std::optional<ShellFailure> failure;
        const std::optional<QString> host = m_resolver(file.path);
        if (!host) {
            failure = ShellFailure{QString(), ShellFailureReason::Unresolved, QString()};
        } else {
            auto checked = checkFile(*host, file.identity, findMountTop ? MountTop::Wanted : MountTop::Unneeded);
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
