#include "common/posix/private_folder.h"

#include <QDir>
#include <QFile>

#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

constexpr mode_t kPrivate = 0700;
constexpr int kMostLinks = 40;  // as the system's own limit on links in one lookup

void pushFrontParts(std::deque<QByteArray>& parts, const QByteArray& path) {
    const QList<QByteArray> split = path.split('/');
    for (auto part = split.crbegin(); part != split.crend(); ++part)
        if (!part->isEmpty() && *part != ".")
            parts.push_front(*part);
}

PrivateFolder systemFailure(int error) {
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
        return systemFailure(errno);
    int links = 0;
    while (!parts.empty()) {
        const QByteArray part = parts.front();
        parts.pop_front();
        const bool last = parts.empty();
        Descriptor entry = openEntry(current.get(), part);
        if (entry.get() < 0)
            return systemFailure(errno);
        struct stat status {};
        if (::fstat(entry.get(), &status) != 0)
            return systemFailure(errno);
        if (S_ISLNK(status.st_mode)) {
            if (last)
                return refused(QStringLiteral("it is a link"));
            struct stat holder {};
            if (::fstat(current.get(), &holder) != 0)
                return systemFailure(errno);
            if (status.st_uid != ::geteuid() && status.st_uid != 0 && status.st_uid != holder.st_uid)
                return refused(QStringLiteral("a link on its way belongs to another user"));
            if (++links > kMostLinks)
                return systemFailure(ELOOP);
            // Read from the very link examined, which nobody can change, only replace.
            char target[PATH_MAX];
            const ssize_t length = ::readlinkat(entry.get(), "", target, sizeof target);
            if (length < 0)
                return systemFailure(errno);
            const QByteArray text(target, qsizetype(length));
            if (text.startsWith('/')) {
                current = Descriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (current.get() < 0)
                    return systemFailure(errno);
            }
            pushFrontParts(parts, text);
            continue;
        }
        if (!S_ISDIR(status.st_mode))
            return last ? refused(QStringLiteral("it is no folder")) : systemFailure(ENOTDIR);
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
