#include "common/destination_folder.h"

#include <QFile>
#include <QRandomGenerator>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

QString systemText(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

QByteArray hiddenName() {
    return ".scrubline-restore-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
}

}  // namespace

DestinationFolder::~DestinationFolder() {
    if (m_fd >= 0)
        ::close(m_fd);
}

std::unique_ptr<DestinationFolder> DestinationFolder::open(const QString& hostPath, QString* error) {
    const int fd = ::open(QFile::encodeName(hostPath).constData(), kFolderFlags);
    if (fd < 0) {
        *error = systemText(errno);
        return nullptr;
    }
    return std::unique_ptr<DestinationFolder>(new DestinationFolder(fd));
}

std::unique_ptr<DestinationFolder> DestinationFolder::subfolder(const QString& name, QString* error) const {
    const QByteArray encoded = QFile::encodeName(name);
    if (::mkdirat(m_fd, encoded.constData(), 0777) != 0 && errno != EEXIST) {
        *error = systemText(errno);
        return nullptr;
    }
    const int fd = ::openat(m_fd, encoded.constData(), kFolderFlags | O_NOFOLLOW);
    if (fd < 0) {
        *error = errno == ELOOP || errno == ENOTDIR ? QStringLiteral("a file or link stands in the folder's place")
                                                    : systemText(errno);
        return nullptr;
    }
    return std::unique_ptr<DestinationFolder>(new DestinationFolder(fd));
}

DestinationFolder::Entry DestinationFolder::entry(const QString& name) const {
    struct stat st {};
    if (::fstatat(m_fd, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return {errno == ENOENT ? Kind::Missing : Kind::Other, 0};
    return {S_ISREG(st.st_mode) ? Kind::File : Kind::Other, qint64(st.st_mtim.tv_sec)};
}

std::unique_ptr<PartFile> DestinationFolder::createPart(QString* error) const {
    // Unnamed until complete, so a process killed while writing leaves nothing behind. Naming it goes
    // through /proc, without which the file is written under a hidden name instead.
    if (::access("/proc/self/fd", X_OK) == 0) {
        const int fd = ::openat(m_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
        if (fd >= 0)
            return std::unique_ptr<PartFile>(new PartFile(m_fd, fd, QByteArray()));
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            *error = systemText(errno);
            return nullptr;
        }
    }
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = hiddenName();
        const int fd = ::openat(m_fd, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd >= 0)
            return std::unique_ptr<PartFile>(new PartFile(m_fd, fd, name));
        if (errno != EEXIST) {
            *error = systemText(errno);
            return nullptr;
        }
    }
    *error = systemText(EEXIST);
    return nullptr;
}

PartFile::~PartFile() {
    ::close(m_fd);
    if (!m_committed && !m_name.isEmpty())
        ::unlinkat(m_folderFd, m_name.constData(), 0);
}

bool PartFile::write(const char* data, qint64 size, QString* error) {
    while (size > 0) {
        const ssize_t done = ::write(m_fd, data, size_t(size));
        if (done < 0) {
            if (errno == EINTR)
                continue;
            *error = systemText(errno);
            return false;
        }
        data += done;
        size -= done;
    }
    return true;
}

PartFile::Commit PartFile::commit(const QString& name, qint64 modifiedSeconds, bool replace, QString* error) {
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(modifiedSeconds), 0}};
    if (::futimens(m_fd, times) != 0 || (replace && ::fsync(m_fd) != 0)) {
        *error = systemText(errno);
        return Commit::Failed;
    }
    const QByteArray target = QFile::encodeName(name);
    if (m_name.isEmpty() && !replace)
        return linkUnnamed(target, error);
    // An unnamed file replacing another takes a hidden name first, as no link replaces a file.
    if (m_name.isEmpty()) {
        const Commit named = linkUnnamed(QByteArray(), error);
        if (named != Commit::Done)
            return named;
        m_committed = false;
    }
    int result = 0;
    if (replace) {
        result = ::renameat(m_folderFd, m_name.constData(), m_folderFd, target.constData());
    } else {
        result = ::renameat2(m_folderFd, m_name.constData(), m_folderFd, target.constData(), RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            result = ::linkat(m_folderFd, m_name.constData(), m_folderFd, target.constData(), 0);
            if (result == 0)
                ::unlinkat(m_folderFd, m_name.constData(), 0);
        }
    }
    if (result != 0) {
        if (errno == EEXIST)
            return Commit::NameTaken;
        *error = systemText(errno);
        return Commit::Failed;
    }
    m_committed = true;
    return Commit::Done;
}

PartFile::Commit PartFile::linkUnnamed(const QByteArray& target, QString* error) {
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name = target.isEmpty() ? hiddenName() : target;
        if (::linkat(AT_FDCWD, self.constData(), m_folderFd, name.constData(), AT_SYMLINK_FOLLOW) == 0) {
            m_name = name;
            m_committed = true;
            return Commit::Done;
        }
        if (errno != EEXIST) {
            *error = systemText(errno);
            return Commit::Failed;
        }
        if (!target.isEmpty())
            return Commit::NameTaken;
    }
    *error = systemText(EEXIST);
    return Commit::Failed;
}

}  // namespace common
