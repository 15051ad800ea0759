#pragma once

#include "common/folder_listing.h"

#include <sys/types.h>
#include <vector>

namespace common {

// A folder read with getdents64 into one block of names; the folder descriptor stays open so stats and
// opens below it go through fstatat/openat.
class PosixFolderListing final : public FolderListing {
public:
    // Takes ownership of fd, an open folder; entries on other devices than `device` are not entered.
    PosixFolderListing(int fd, dev_t device);
    ~PosixFolderListing() override;
    PosixFolderListing(const PosixFolderListing&) = delete;
    PosixFolderListing& operator=(const PosixFolderListing&) = delete;

    // Opens a host folder for a walk; null when it cannot be listed.
    static std::unique_ptr<PosixFolderListing> open(const QByteArray& hostPath);

    std::size_t count() const override { return m_entries.size(); }
    FolderEntry entry(std::size_t index) const override;
    std::optional<FileStatus> status(std::size_t index) const override;
    std::unique_ptr<FolderListing> openSubfolder(std::size_t index) const override;
    std::unique_ptr<FileReader> openFile(std::size_t index) const override;

    bool complete() const { return m_complete; }

private:
    struct Slot {
        quint32 offset;
        quint32 length;
        EntryKind kind;
    };
    void readAll();
    const char* nameAt(std::size_t index) const { return m_names.data() + m_entries[index].offset; }

    int m_fd;
    dev_t m_device;
    bool m_complete = true;
    std::vector<char> m_names;  // every name, each followed by a zero byte
    std::vector<Slot> m_entries;
};

}  // namespace common
