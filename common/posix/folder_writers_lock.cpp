#include "common/folder_writers_lock.h"

#include "common/private_folder.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {
namespace {

int lockRetrying(int fd, int operation) {
    int result = 0;
    do {
        result = ::flock(fd, operation);
    } while (result != 0 && errno == EINTR);
    return result;
}

}  // namespace

FolderWritersLock::FolderWritersLock(const HeldPrivateFolder& folder, TemporaryName isTemporary) {
    // An open of its own: locks belong to the open folder, and another writer of this process holds another.
    m_fd = ::openat(folder.handle(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    lock(isTemporary);
}

void FolderWritersLock::lock(TemporaryName isTemporary) {
    if (m_fd < 0)
        return;
    // Writers share the lock; only a holder alone may sweep. Between giving up the exclusive lock and
    // taking the shared one, another sweeper finds nothing of ours, since nothing is written yet.
    if (lockRetrying(m_fd, LOCK_EX | LOCK_NB) == 0)
        removeLeftovers(isTemporary);
    lockRetrying(m_fd, LOCK_SH);
}

FolderWritersLock::~FolderWritersLock() {
    if (m_fd >= 0)
        ::close(m_fd);
}

void FolderWritersLock::removeLeftovers(TemporaryName isTemporary) const {
    const int listFd = ::openat(m_fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return;
    DIR* folder = ::fdopendir(listFd);
    if (!folder) {
        ::close(listFd);
        return;
    }
    while (const dirent* entry = ::readdir(folder)) {
        const QByteArrayView name(entry->d_name);
        struct stat status {};
        if (!isTemporary(name) || ::fstatat(m_fd, entry->d_name, &status, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISREG(status.st_mode) && status.st_uid == ::geteuid())
            ::unlinkat(m_fd, entry->d_name, 0);
    }
    ::closedir(folder);
}

}  // namespace common
