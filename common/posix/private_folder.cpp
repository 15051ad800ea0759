#include "common/private_folder.h"
#include "common/posix/private_folder.h"

#include "common/posix/descriptor.h"
#include "common/posix/system_failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <climits>
#include <deque>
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



namespace {

constexpr int kMostLinks = 40;  // as the system's own limit on links in one lookup

void pushFrontParts(std::deque<QByteArray>& parts, const QByteArray& path) {
    const QList<QByteArray> split = path.split('/');
    for (auto part = split.crbegin(); part != split.crend(); ++part)
        if (!part->isEmpty() && *part != ".")
            parts.push_front(*part);
}

PrivateFolder failedCall(int error) {
    PrivateFolder result;
    result.error = error;
    return result;
}

PrivateFolder refused(const QString& why) {
    PrivateFolder result;
    result.refusal = why;
    return result;
}

// The entry part inside folder as an O_PATH descriptor, made as a private folder when missing.
Descriptor openEntry(int folder, const QByteArray& part) {
    Descriptor entry(::openat(folder, part.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (entry.get() < 0 && errno == ENOENT) {
        if (::mkdirat(folder, part.constData(), kPrivate) != 0 && errno != EEXIST)
            return entry;
        entry = Descriptor(::openat(folder, part.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    }
    return entry;
}

}  // namespace

PrivateFolder openPrivateFolder(const QString& path) {
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    std::deque<QByteArray> parts;
    pushFrontParts(parts, QFile::encodeName(absolute));
    if (parts.empty())
        return refused(QStringLiteral("it is the root folder"));
    Descriptor current(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (current.get() < 0)
        return failedCall(errno);
    int links = 0;
    while (!parts.empty()) {
        const QByteArray part = parts.front();
        parts.pop_front();
        const bool last = parts.empty();
        Descriptor entry = openEntry(current.get(), part);
        if (entry.get() < 0)
            return failedCall(errno);
        struct stat status {};
        if (::fstat(entry.get(), &status) != 0)
            return failedCall(errno);
        if (S_ISLNK(status.st_mode)) {
            if (last)
                return refused(QStringLiteral("it is a link"));
            struct stat holder {};
            if (::fstat(current.get(), &holder) != 0)
                return failedCall(errno);
            if (status.st_uid != ::geteuid() && status.st_uid != 0 && status.st_uid != holder.st_uid)
                return refused(QStringLiteral("a link on its way belongs to another user"));
            if (++links > kMostLinks)
                return failedCall(ELOOP);
            // Read from the very link examined, which nobody can change, only replace.
            char target[PATH_MAX];
            const ssize_t length = ::readlinkat(entry.get(), "", target, sizeof target);
            if (length < 0)
                return failedCall(errno);
            const QByteArray text(target, qsizetype(length));
            if (text.startsWith('/')) {
                current = Descriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (current.get() < 0)
                    return failedCall(errno);
            }
            pushFrontParts(parts, text);
            continue;
        }
        if (!S_ISDIR(status.st_mode))
            return last ? refused(QStringLiteral("it is no folder")) : failedCall(ENOTDIR);
        if (last) {
            if (status.st_uid != ::geteuid())
                return refused(QStringLiteral("it belongs to another user"));
            if ((status.st_mode & (S_IWGRP | S_IWOTH)) != 0)
                return refused(QStringLiteral("group or others may write to it"));
        }
        current = std::move(entry);
    }
    PrivateFolder result;
    result.folder = Descriptor(::openat(current.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (result.folder.get() < 0)
        result.error = errno;
    return result;
}

}  // namespace common
