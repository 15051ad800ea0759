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
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QByteArray name =
            ".scrubline-restore-" + QByteArray::number(QRandomGenerator::global()->generate64(), 36);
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
    if (!m_committed)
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

}  // namespace common
