#include "common/found_file.h"

#include "common/posix/host_path_parts.h"
#include "common/posix/system_failure.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

ShellFailure changed() { return {QString(), ShellFailureReason::Changed, QString()}; }

FileState stateOf(const struct stat& st) {
    return FileState{st.st_size, st.st_mtim.tv_sec, st.st_mtim.tv_nsec, quint32(st.st_mode & 07777),
                     FileIdentity{quint64(st.st_dev), quint64(st.st_ino)}, qint64(st.st_blocks) * 512};
}

// The file's folder opened from "/" one name at a time without following a link; the file's own name.
struct Located {
    int folder = -1;
    QByteArray name;
};

std::variant<Located, ShellFailure> locate(const QString& hostPath) {
    auto split = splitHostPath(hostPath);
    if (const ShellFailure* failure = std::get_if<ShellFailure>(&split))
        return *failure;
    HostPathParts& parts = std::get<HostPathParts>(split);
    Located located;
    located.name = std::move(parts.name);
    located.folder = ::open("/", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (located.folder < 0)
        return systemFailure(errno);
    for (const QByteArray& part : parts.folders) {
        const int next = ::openat(located.folder, part.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        const int error = errno;
        ::close(located.folder);
        if (next < 0)
            return systemFailure(error);
        located.folder = next;
    }
    return located;
}

bool sameFile(const struct stat& st, const std::optional<FileIdentity>& identity) {
    return !identity || (identity->device == quint64(st.st_dev) && identity->inode == quint64(st.st_ino));
}

}  // namespace

FoundFile::~FoundFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

std::variant<std::unique_ptr<FoundFile>, ShellFailure> FoundFile::open(const QString& hostPath,
                                                                       const std::optional<FileIdentity>& identity) {
    auto located = locate(hostPath);
    if (auto* failure = std::get_if<ShellFailure>(&located))
        return *failure;
    const Located& at = std::get<Located>(located);
    // O_NONBLOCK: a FIFO put under the name must not stall the work; it is turned away below.
    const int fd = ::openat(at.folder, at.name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    const int error = errno;
    ::close(at.folder);
    if (fd < 0)
        return systemFailure(error);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || !sameFile(st, identity)) {
        ::close(fd);
        return changed();
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_SEQUENTIAL);
    return std::unique_ptr<FoundFile>(new FoundFile(fd, stateOf(st)));
}

std::variant<FileState, ShellFailure> FoundFile::state(const QString& hostPath,
                                                       const std::optional<FileIdentity>& identity) {
    auto located = locate(hostPath);
    if (auto* failure = std::get_if<ShellFailure>(&located))
        return *failure;
    const Located& at = std::get<Located>(located);
    struct stat st {};
    const int result = ::fstatat(at.folder, at.name.constData(), &st, AT_SYMLINK_NOFOLLOW);
    const int error = errno;
    ::close(at.folder);
    if (result != 0)
        return systemFailure(error);
    if (!S_ISREG(st.st_mode) || !sameFile(st, identity))
        return changed();
    return stateOf(st);
}

qint64 FoundFile::read(char* buffer, qint64 size) {
    for (;;) {
        const ssize_t got = ::read(m_fd, buffer, size_t(size));
        if (got >= 0)
            return got;
        if (errno != EINTR) {
            m_error = systemText(errno);
            return -1;
        }
    }
}

}  // namespace common
