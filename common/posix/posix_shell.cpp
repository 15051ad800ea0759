#include "common/posix/posix_shell.h"

#include <QFile>

#include <gio/gio.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <variant>

namespace common {
namespace {

ShellFailureReason reasonOf(int error) {
    switch (error) {
    case ENOENT:
        return ShellFailureReason::Gone;
    case ELOOP:
    case ENOTDIR:
    case EISDIR:
        return ShellFailureReason::Changed;
    case EACCES:
    case EPERM:
    case EROFS:
        return ShellFailureReason::PermissionDenied;
    case EBUSY:
    case ETXTBSY:
        return ShellFailureReason::InUse;
    default:
        return ShellFailureReason::Other;
    }
}

// errno of the failed call, as a reason with the system's words when no reason fits.
std::optional<ShellFailure> systemFailure(int error) {
    const ShellFailureReason reason = reasonOf(error);
    return ShellFailure{QString(), reason,
                        reason == ShellFailureReason::Other ? QString::fromLocal8Bit(std::strerror(error)) : QString()};
}

class Descriptor {
public:
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    Descriptor(Descriptor&& other) noexcept : m_fd(std::exchange(other.m_fd, -1)) {}
    Descriptor& operator=(Descriptor&& other) noexcept {
        std::swap(m_fd, other.m_fd);
        return *this;
    }
    int get() const { return m_fd; }

private:
    int m_fd;
};

// A found file reached safely: its folder held open, its name inside it, and what it is now.
struct CheckedFile {
    Descriptor folder;
    QByteArray folderPath;
    QByteArray name;
    QByteArray hostPath;
};

// Opens every folder of the host path from "/" without following links, then checks the last name
// inside the last folder. The failure carries no path; the caller adds it.
std::variant<CheckedFile, ShellFailure> checkFile(const QString& host, const std::optional<FileIdentity>& identity) {
    const QByteArray path = QFile::encodeName(host);
    QList<QByteArray> parts = path.split('/');
    if (!path.startsWith('/') || parts.contains("..") || parts.last().isEmpty())
        return ShellFailure{QString(), ShellFailureReason::Unresolved, QString()};
    parts.removeAll(QByteArray());
    parts.removeAll(QByteArray("."));
    if (parts.isEmpty())
        return ShellFailure{QString(), ShellFailureReason::Changed, QString()};

    CheckedFile file;
    file.name = parts.takeLast();
    file.folder = Descriptor(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (file.folder.get() < 0)
        return *systemFailure(errno);
    for (const QByteArray& part : parts) {
        Descriptor next(::openat(file.folder.get(), part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (next.get() < 0) {
            const int error = errno;
            struct stat st {};
            if (::fstatat(file.folder.get(), part.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode))
                return ShellFailure{QString(), ShellFailureReason::LinkInPath, QString()};
            return *systemFailure(error);
        }
        file.folder = std::move(next);
        file.folderPath += '/' + part;
    }
    file.hostPath = file.folderPath + '/' + file.name;

    struct stat st {};
    if (::fstatat(file.folder.get(), file.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return *systemFailure(errno);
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

ShellFailureReason reasonOf(const GError* error) {
    if (error->domain != G_IO_ERROR)
        return ShellFailureReason::Other;
    switch (error->code) {
    case G_IO_ERROR_NOT_FOUND:
        return ShellFailureReason::Gone;
    case G_IO_ERROR_PERMISSION_DENIED:
    case G_IO_ERROR_READ_ONLY:
        return ShellFailureReason::PermissionDenied;
    case G_IO_ERROR_BUSY:
        return ShellFailureReason::InUse;
    case G_IO_ERROR_NOT_SUPPORTED:
        return ShellFailureReason::NoTrash;
    default:
        return ShellFailureReason::Other;
    }
}

// GIO takes a path, so the path is checked once more to still lead to the folder held open: a folder
// swapped for a link between the check and now would otherwise send another file to the Trash.
std::optional<ShellFailure> trashChecked(const CheckedFile& file) {
    struct stat held {};
    struct stat named {};
    if (::fstat(file.folder.get(), &held) != 0)
        return systemFailure(errno);
    const QByteArray folderPath = file.folderPath.isEmpty() ? QByteArray("/") : file.folderPath;
    if (::stat(folderPath.constData(), &named) != 0 || held.st_dev != named.st_dev || held.st_ino != named.st_ino)
        return ShellFailure{QString(), ShellFailureReason::Changed, QString()};

    GFile* gfile = g_file_new_for_path(file.hostPath.constData());
    GError* error = nullptr;
    const bool trashed = g_file_trash(gfile, nullptr, &error);
    g_object_unref(gfile);
    if (trashed)
        return std::nullopt;
    const ShellFailureReason reason = reasonOf(error);
    ShellFailure failure{QString(), reason, QString()};
    if (reason == ShellFailureReason::Other || reason == ShellFailureReason::NoTrash)
        failure.detail = QString::fromUtf8(error->message);
    g_error_free(error);
    return failure;
}

}  // namespace

PosixShell::PosixShell(Resolver resolver) : m_resolver(std::move(resolver)) {}

template <typename Remove>
QList<ShellFailure> PosixShell::each(const QList<ShellFile>& files, Remove remove) {
    QList<ShellFailure> failures;
    for (const ShellFile& file : files) {
        std::optional<ShellFailure> failure;
        const std::optional<QString> host = m_resolver(file.path);
        if (!host) {
            failure = ShellFailure{QString(), ShellFailureReason::Unresolved, QString()};
        } else {
            auto checked = checkFile(*host, file.identity);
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
    return each(files, unlinkChecked);
}

QList<ShellFailure> PosixShell::recycleFiles(const QList<ShellFile>& files) {
    return each(files, trashChecked);
}

}  // namespace common
