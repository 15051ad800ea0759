#pragma once

#include "common/folder_listing.h"

#include <sys/types.h>
#include <vector>

namespace common {

// What a failed open of a folder (errno) leaves unsearched.
SearchGap gapOf(int error);

// A folder read with getdents64 into one block of names; the folder descriptor stays open so stats and
// opens below it go through fstatat/openat.
class PosixFolderListing final : public FolderListing {
public:
    // Takes ownership of fd, an open folder with the given identity; entries on other devices than `device`
    // are not entered.
    PosixFolderListing(int fd, dev_t device, ino_t inode, const PosixFolderListing* parent = nullptr);
    ~PosixFolderListing() override;
    PosixFolderListing(const PosixFolderListing&) = delete;
    PosixFolderListing& operator=(const PosixFolderListing&) = delete;

    // Opens a host folder for a walk, following links to it; null when it cannot be listed, with gap
    // (when given) saying why where that misses something.
    static std::unique_ptr<PosixFolderListing> open(const QByteArray& hostPath, SearchGap* gap = nullptr);

    std::size_t count() const override { return m_entries.size(); }
    FolderEntry entry(std::size_t index) const override;
    std::optional<FileStatus> status(std::size_t index) const override;
    std::optional<FileIdentity> listedIdentity(std::size_t index) const override;
    std::unique_ptr<FolderListing> openSubfolder(std::size_t index, SearchGap* gap = nullptr) const override;
    bool keepsFolderOpen() const override { return m_depth + 1 < kHeldLevels; }
    std::unique_ptr<FileReader> openFile(std::size_t index) const override;
    bool complete() const override { return m_complete; }

    // The folder's own descriptor; -1 while a subfolder holds it released.
    int descriptor() const { return m_fd; }

private:
    struct Slot {
        quint64 inode;  // as listed
        quint32 offset;
        quint32 length;
        EntryKind kind;
    };
    void readAll();
    // Whether the folder's file system lists each file under the inode number a stat of it gives.
    static bool listsFileInodes(int fd);
    const char* nameAt(std::size_t index) const { return m_names.data() + m_entries[index].offset; }

    // Below this depth a folder lets its descriptor go while a subfolder is searched and takes it back
    // through the subfolder's "..", checked to be the same folder.
    static constexpr int kHeldLevels = 32;

    mutable int m_fd;
    dev_t m_device;
    ino_t m_inode;
    const PosixFolderListing* m_parent;
    int m_depth = 0;
    bool m_complete = true;
    bool m_listsFileInodes = false;
    std::vector<char> m_names;  // every name, each followed by a zero byte
    std::vector<Slot> m_entries;
};

}  // namespace common
