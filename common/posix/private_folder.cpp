#include "common/private_folder.h"
#include "common/posix/private_folder.h"

#include "common/posix/descriptor.h"
#include "common/posix/guarded_walk.h"
#include "common/posix/system_failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

constexpr mode_t kPrivate = 0700;

Descriptor openFolderAt(int parent, const char* name) {
    return Descriptor(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// Why a name of the path could not be opened as a folder.
QString unusable(int parent, const char* name, bool last, int error) {
    struct stat st {};
    if ((error == ELOOP || error == ENOTDIR) && ::fstatat(parent, name, &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISLNK(st.st_mode))
            return last ? QStringLiteral("it is a symbolic link") : QStringLiteral("a folder of its path is a symbolic link");
        return last ? QStringLiteral("it is not a folder") : QStringLiteral("a folder of its path is not a folder");
    }
    return systemText(error);
}

// Whether a user other than us (and root) may rename or replace what the folder holds: its owner, or
// anyone when everyone may write to it without the sticky bit. A group-writable home is left alone
// above the folder itself: with a group per user (umask 002) that group is the user's own.
bool changeableByOthers(int folder) {
    struct stat st {};
    if (::fstat(folder, &st) != 0)
        return true;
    const bool othersOwnIt = st.st_uid != ::geteuid() && st.st_uid != 0;
    const bool othersWrite = (st.st_mode & S_IWOTH) && !(st.st_mode & S_ISVTX);
    return othersOwnIt || othersWrite;
}

}  // namespace

QString preparePrivateFolder(const QString& hostPath) {
    const QByteArray path = QFile::encodeName(QDir::cleanPath(hostPath));
    if (!path.startsWith('/'))
        return QStringLiteral("it is not an absolute path");
    QList<QByteArray> names = path.split('/');
    names.removeAll(QByteArray());
    Descriptor folder(::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return systemText(errno);
    for (qsizetype i = 0; i < names.size(); ++i) {
        // Whoever may change a folder of the path may put a folder of their own in place of ours.
        if (changeableByOthers(folder.get()))
            return QStringLiteral("a folder of its path may be changed by another user");
        const char* name = names.at(i).constData();
        const bool last = i == names.size() - 1;
        Descriptor next = openFolderAt(folder.get(), name);
        if (next.get() < 0 && errno == ENOENT) {
            if (::mkdirat(folder.get(), name, kPrivate) == 0) {
                // The umask may have taken the owner's own rights; the folder is ours, just made.
                ::fchmodat(folder.get(), name, kPrivate, AT_SYMLINK_NOFOLLOW);
            } else if (errno != EEXIST) {
                return systemText(errno);
            }
            next = openFolderAt(folder.get(), name);
        }
        if (next.get() < 0)
            return unusable(folder.get(), name, last, errno);
        folder = std::move(next);
    }
    struct stat st {};
    if (::fstat(folder.get(), &st) != 0)
        return systemText(errno);
    if (st.st_uid != ::geteuid())
        return QStringLiteral("it belongs to another user");
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return QStringLiteral("other users may write to it");
    return QString();
}

QString resolvedPath(const QString& hostPath) {
    QString existing = QDir::cleanPath(hostPath);
    QString rest;
    while (!QFileInfo::exists(existing) && existing.size() > 1) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        rest.prepend(existing.mid(slash));
        existing.truncate(std::max<qsizetype>(slash, 1));
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        return hostPath;
    return canonical == QLatin1String("/") ? (rest.isEmpty() ? canonical : rest) : canonical + rest;
}

PrivateFolder openPrivateFolder(const QString& path) {
    PrivateFolder result;
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    if (QDir::cleanPath(absolute) == QLatin1String("/")) {
        result.refusal = QStringLiteral("it is the root folder");
        return result;
    }
    GuardedWalk walk = walkGuarded(QFile::encodeName(absolute), kPrivate, false);
    if (walk.foreignLink)
        result.refusal = QStringLiteral("a link on its way belongs to another user");
    else if (walk.last && walk.error == ELOOP)
        result.refusal = QStringLiteral("it is a link");
    else if (walk.last && walk.error == ENOTDIR)
        result.refusal = QStringLiteral("it is no folder");
    else if (walk.error != 0)
        result.error = walk.error;
    if (walk.error != 0)
        return result;
    struct stat status {};
    if (::fstat(walk.folder.get(), &status) != 0)
        result.error = errno;
    else if (status.st_uid != ::geteuid())
        result.refusal = QStringLiteral("it belongs to another user");
    else if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        result.refusal = QStringLiteral("group or others may write to it");
    else
        result.folder = std::move(walk.folder);
    return result;
}

}  // namespace common
