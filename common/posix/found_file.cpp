#include "common/found_file.h"

#include "common/posix/descriptor.h"
#include "common/posix/held_path.h"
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

// The file's folder, held in `folders`, and the file's own name.
struct Located {
    int folder = -1;
    QByteArray name;
};

std::variant<Located, ShellFailure> locate(const QString& hostPath, HeldFolders& folders) {
    auto split = splitHostPath(hostPath);
    if (const ShellFailure* failure = std::get_if<ShellFailure>(&split))
        return *failure;
    HostPathParts& parts = std::get<HostPathParts>(split);
    auto folder = folders.folder(parts.folders);
    if (const ShellFailure* failure = std::get_if<ShellFailure>(&folder))
        return *failure;
    return Located{std::get<int>(folder), std::move(parts.name)};
}

bool sameFile(const struct stat& st, const std::optional<FileIdentity>& identity) {
    return !identity || (identity->device == quint64(st.st_dev) && identity->inode == quint64(st.st_ino));
}

}  // namespace

struct HeldFolders::Held {
    // More would risk the process's descriptor limit; a run over more folders opens the rest again.
    PathResolver resolver{WalkPolicy{}, 256};
};

HeldFolders::HeldFolders() : m_held(std::make_unique<Held>()) {}
HeldFolders::~HeldFolders() = default;

std::variant<int, ShellFailure> HeldFolders::folder(const QList<QByteArray>& names) {
    const HeldPath held = m_held->resolver.folder('/' + names.join('/'));
    if (!held)
        return systemFailure(held.failure == WalkFailure::System ? held.error
                             : held.failure == WalkFailure::Link ? ELOOP
                                                                 : ENOTDIR);
    // The resolver keeps the folder at least until the next call.
    return held.folder->get();
}

FoundFile::~FoundFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

std::variant<std::unique_ptr<FoundFile>, ShellFailure> FoundFile::open(const QString& hostPath,
                                                                       const std::optional<FileIdentity>& identity,
                                                                       HeldFolders& folders) {
    auto located = locate(hostPath, folders);
    if (auto* failure = std::get_if<ShellFailure>(&located))
        return *failure;
    const Located& at = std::get<Located>(located);
    // O_NONBLOCK: a FIFO put under the name must not stall the work; it is turned away below.
    const int fd = ::openat(at.folder, at.name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return systemFailure(errno);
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
                                                       const std::optional<FileIdentity>& identity,
                                                       HeldFolders& folders) {
    auto located = locate(hostPath, folders);
    if (auto* failure = std::get_if<ShellFailure>(&located))
        return *failure;
    const Located& at = std::get<Located>(located);
    struct stat st {};
    if (::fstatat(at.folder, at.name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return systemFailure(errno);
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
