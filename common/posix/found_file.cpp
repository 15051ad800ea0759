#include "common/found_file.h"

#include "common/posix/descriptor.h"
#include "common/posix/held_path.h"
#include "common/posix/shell_folder_reach.h"
#include "common/posix/system_failure.h"

#include <QFile>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/resource.h>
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

std::variant<Located, ShellFailure> locate(const ShellFile& file, HeldFolders& folders) {
    const QByteArray name = QFile::encodeName(file.name);
    if (!file.folder || name.isEmpty() || name == "." || name == ".." || name.contains('/') || name.contains('\0'))
        return ShellFailure{QString(), ShellFailureReason::Unresolved, QString()};
    auto folder = folders.folder(*file.folder);
    if (const ShellFailure* failure = std::get_if<ShellFailure>(&folder))
        return *failure;
    return Located{std::get<int>(folder), name};
}

// The file's folder and name, and what stands under the name now, no link followed.
struct Looked {
    Located at;
    struct stat status {};
};

std::variant<Looked, ShellFailure> lookAt(const ShellFile& file, HeldFolders& folders) {
    auto located = locate(file, folders);
    if (auto* failure = std::get_if<ShellFailure>(&located))
        return *failure;
    Looked looked{std::get<Located>(std::move(located)), {}};
    if (::fstatat(looked.at.folder, looked.at.name.constData(), &looked.status, AT_SYMLINK_NOFOLLOW) != 0)
        return systemFailure(errno);
    return looked;
}

bool sameFile(const struct stat& st, const std::optional<FileIdentity>& identity) {
    return !identity || (identity->device == quint64(st.st_dev) && identity->inode == quint64(st.st_ino));
}

}  // namespace

struct HeldFolders::Held {
    explicit Held(HostOf hostOf) : reach(resolver, std::move(hostOf), mostHeld()) {}
    // A quarter of the descriptors the process may open, at least 256, so that the folders of a run are
    // reached once for all the passes over their files (the archive's reading and its removals); more
    // would risk the limit. A run over more folders reaches the rest again.
    static qsizetype mostHeld() {
        constexpr qsizetype kLeast = 256;
        struct rlimit limit {};
        if (::getrlimit(RLIMIT_NOFILE, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY)
            return kLeast;
        return std::max(kLeast, qsizetype(std::min<rlim_t>(limit.rlim_cur / 4, 1 << 16)));
    }
    // The resolver itself only walks to start folders, few in a run.
    PathResolver resolver{WalkPolicy{}, 16};
    ShellFolderReach reach;
};

HeldFolders::HeldFolders(HostOf hostOf) : m_held(std::make_unique<Held>(std::move(hostOf))) {}
HeldFolders::~HeldFolders() = default;

std::variant<int, ShellFailure> HeldFolders::folder(const ShellFolder& folder) {
    ShellFolderReach::Reached held = m_held->reach.reach(folder);
    if (auto* failure = std::get_if<ShellFailure>(&held))
        return *failure;
    // The reach keeps the folder at least until the next call.
    return std::get<std::shared_ptr<const HeldFolder>>(held)->get();
}

std::optional<bool> nameTaken(const ShellFile& file, HeldFolders& folders) {
    const auto looked = lookAt(file, folders);
    const auto* failure = std::get_if<ShellFailure>(&looked);
    if (!failure)
        return true;
    switch (failure->reason) {
    case ShellFailureReason::Unresolved:
        return std::nullopt;
    case ShellFailureReason::Gone:
    case ShellFailureReason::Changed:  // a folder of its path is no folder any more
        return false;
    default:
        return true;
    }
}

FoundFile::~FoundFile() {
    if (m_fd >= 0)
        ::close(m_fd);
}

std::variant<std::unique_ptr<FoundFile>, ShellFailure> FoundFile::open(const ShellFile& file, HeldFolders& folders) {
    const std::optional<FileIdentity>& identity = file.identity;
    auto located = locate(file, folders);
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

std::variant<FileState, ShellFailure> FoundFile::state(const ShellFile& file, HeldFolders& folders) {
    auto looked = lookAt(file, folders);
    if (auto* failure = std::get_if<ShellFailure>(&looked))
        return *failure;
    const struct stat& st = std::get<Looked>(looked).status;
    if (!S_ISREG(st.st_mode) || !sameFile(st, file.identity))
        return changed();
    return stateOf(st);
}

std::optional<ShellFailure> FoundFile::removeAsFound(const ShellFile& file, const FileState& expected,
                                                     HeldFolders& folders) {
    auto looked = lookAt(file, folders);
    if (auto* failure = std::get_if<ShellFailure>(&looked))
        return *failure;
    const Looked& now = std::get<Looked>(looked);
    if (!S_ISREG(now.status.st_mode) || stateOf(now.status) != expected)
        return changed();
    if (::unlinkat(now.at.folder, now.at.name.constData(), 0) != 0)
        return systemFailure(errno);
    return std::nullopt;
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
