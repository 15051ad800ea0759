#include "common/posix/posix_folder_listing.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/statfs.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

// The record getdents64 fills; glibc declares no type for it.
struct LinuxDirent64 {
    quint64 d_ino;
    qint64 d_off;
    unsigned short d_reclen;
    unsigned char d_type;
    char d_name[1];
};

EntryKind kindFromMode(mode_t mode) {
    if (S_ISREG(mode))
        return EntryKind::File;
    if (S_ISDIR(mode))
        return EntryKind::Folder;
    if (S_ISLNK(mode))
        return EntryKind::Symlink;
    return EntryKind::Other;
}

// Reads at most the length the file had when it was opened: a file that grows meanwhile, or one whose
// reads never end (a planted device or proc file), costs no more than its size.
class PosixFileReader final : public FileReader {
public:
    PosixFileReader(int fd, qint64 size) : m_fd(fd), m_left(size) {}
    ~PosixFileReader() override { ::close(m_fd); }
    PosixFileReader(const PosixFileReader&) = delete;
    PosixFileReader& operator=(const PosixFileReader&) = delete;

    qint64 read(char* buffer, qint64 maxSize) override {
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, std::size_t(std::min(maxSize, m_left)));
            if (got >= 0) {
                m_left -= got;
                return got;
            }
            if (errno != EINTR)
                return -1;
        }
    }

private:
    int m_fd;
    qint64 m_left;
};

}  // namespace

SearchGap gapOf(int error) {
    switch (error) {
    case EACCES:
    case EPERM:
        return SearchGap::Unreadable;
    case EMFILE:
    case ENFILE:
        return SearchGap::TooManyOpen;
    case ENAMETOOLONG:
        return SearchGap::PathTooLong;
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
        // Gone, a link or no longer a folder: nothing there to search.
        return SearchGap::None;
    default:
        return SearchGap::OpenFailed;
    }
}

PosixFolderListing::PosixFolderListing(int fd, dev_t device, ino_t inode, const PosixFolderListing* parent)
    : m_fd(fd),
      m_device(device),
      m_inode(inode),
      m_parent(parent),
      m_depth(parent ? parent->m_depth + 1 : 0),
      // A subfolder is on its parent's file system: entering another is refused.
      m_listsFileInodes(parent ? parent->m_listsFileInodes : listsFileInodes(fd)) {
    readAll();
}

bool PosixFolderListing::listsFileInodes(int fd) {
    // Local file systems known to list a regular file under its own inode number, on the device of its
    // folder. Others may not (an overlay over several file systems, a FUSE file system making its numbers up),
    // and their files are looked at one by one.
    struct statfs fs {};
    if (::fstatfs(fd, &fs) != 0)
        return false;
    switch (fs.f_type) {
    case EXT4_SUPER_MAGIC:  // ext2, ext3 and ext4 alike
    case XFS_SUPER_MAGIC:
    case BTRFS_SUPER_MAGIC:
    case TMPFS_MAGIC:
        return true;
    default:
        return false;
    }
}

PosixFolderListing::~PosixFolderListing() {
    if (m_parent && m_parent->m_fd < 0 && m_fd >= 0) {
        // The parent let its folder go for this one: back through "..", if that is still the same folder.
        const int up = ::openat(m_fd, "..", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (up >= 0 && ::fstat(up, &st) == 0 && st.st_dev == m_parent->m_device && st.st_ino == m_parent->m_inode)
            m_parent->m_fd = up;
        else if (up >= 0)
            ::close(up);
    }
    if (m_fd >= 0)
        ::close(m_fd);
}

std::unique_ptr<PosixFolderListing> PosixFolderListing::open(const QByteArray& hostPath, SearchGap* gap) {
    const int fd = ::open(hostPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        if (gap)
            *gap = gapOf(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<PosixFolderListing>(fd, st.st_dev, st.st_ino);
}

void PosixFolderListing::readAll() {
    // The read buffer lives on the stack only while this folder is read, not during the walk below it.
    alignas(LinuxDirent64) char buffer[64 * 1024];
    for (;;) {
        const ssize_t got = ::getdents64(m_fd, buffer, sizeof buffer);
        if (got == 0)
            return;
        if (got < 0) {
            if (errno == EINTR)
                continue;
            m_complete = false;
            return;
        }
        for (ssize_t at = 0; at < got;) {
            const auto* record = reinterpret_cast<const LinuxDirent64*>(buffer + at);
            at += record->d_reclen;
            const char* name = record->d_name;
            const std::size_t length = std::strlen(name);
            if (name[0] == '.' && (length == 1 || (length == 2 && name[1] == '.')))
                continue;
            EntryKind kind;
            switch (record->d_type) {
            case DT_REG: kind = EntryKind::File; break;
            case DT_DIR: kind = EntryKind::Folder; break;
            case DT_LNK: kind = EntryKind::Symlink; break;
            case DT_UNKNOWN: {
                // Some file systems leave the type out of the listing.
                struct stat st {};
                if (::fstatat(m_fd, name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                    continue;
                kind = kindFromMode(st.st_mode);
                break;
            }
            default: kind = EntryKind::Other; break;
            }
            m_entries.push_back(Slot{record->d_ino, quint32(m_names.size()), quint32(length), kind});
            m_names.insert(m_names.end(), name, name + length + 1);
        }
    }
}

FolderEntry PosixFolderListing::entry(std::size_t index) const {
    const Slot& slot = m_entries[index];
    return FolderEntry{std::string_view(m_names.data() + slot.offset, slot.length), slot.kind};
}

std::optional<FileStatus> PosixFolderListing::status(std::size_t index) const {
    struct stat st {};
    if (m_fd < 0)
        return std::nullopt;
    if (::fstatat(m_fd, nameAt(index), &st, 0) != 0)
        return std::nullopt;
    FileStatus status;
    status.size = qint64(st.st_size);
    status.modifiedSeconds = qint64(st.st_mtim.tv_sec);
    status.isFolder = S_ISDIR(st.st_mode);
    status.isRegular = S_ISREG(st.st_mode);
    status.ownerWritable = (st.st_mode & S_IWUSR) != 0;
    status.device = quint64(st.st_dev);
    status.inode = quint64(st.st_ino);
    return status;
}

std::optional<FileIdentity> PosixFolderListing::listedIdentity(std::size_t index) const {
    const Slot& slot = m_entries[index];
    if (!m_listsFileInodes || slot.kind != EntryKind::File)
        return std::nullopt;
    return FileIdentity{quint64(m_device), slot.inode};
}

std::unique_ptr<FolderListing> PosixFolderListing::openSubfolder(std::size_t index, SearchGap* gap) const {
    if (m_entries[index].kind != EntryKind::Folder)
        return nullptr;
    if (m_fd < 0) {
        // A subfolder searched earlier could not lead back here: this folder was moved away.
        if (gap)
            *gap = SearchGap::Moved;
        return nullptr;
    }
    // O_NOFOLLOW: a folder swapped for a link after the listing is not entered either.
    const int fd = ::openat(m_fd, nameAt(index), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        if (gap)
            *gap = gapOf(errno);
        return nullptr;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || st.st_dev != m_device) {
        ::close(fd);
        return nullptr;
    }
    auto sub = std::make_unique<PosixFolderListing>(fd, m_device, st.st_ino, this);
    if (!sub->m_complete && gap)
        *gap = SearchGap::Incomplete;
    if (m_depth + 1 >= kHeldLevels) {
        ::close(m_fd);
        m_fd = -1;
    }
    return sub;
}

std::unique_ptr<FileReader> PosixFolderListing::openFile(std::size_t index) const {
    if (m_fd < 0)
        return nullptr;
    // Never through a link: what is read is the regular file under the name itself.
    const int fd = ::openat(m_fd, nameAt(index), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    return std::make_unique<PosixFileReader>(fd, qint64(st.st_size));
}

}  // namespace common
