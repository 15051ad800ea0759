#pragma once

#include "common/file_attributes.h"
#include "common/file_identity.h"

#include <QDateTime>
#include <QString>
#include <QtGlobal>
#include <cstddef>
#include <memory>
#include <optional>
#include <string_view>

namespace common {

enum class EntryKind : quint8 { File, Folder, Symlink, Other };

// Why part of a tree went unsearched; None where nothing is missed (a link or another file system is
// never entered by design, and a folder gone meanwhile holds nothing).
enum class SearchGap : quint8 {
    None,
    Unreadable,      // no permission to list it
    OpenFailed,      // the system could not open it (an I/O error, no memory)
    TooManyOpen,     // the open-file limit is reached
    PathTooLong,     // longer than the system takes
    NoWindowsForm,   // its name has no faithful Windows form
    OutsideDrives,   // a link leads it to a place no drive holds
    Incomplete,      // listing stopped part way
    Moved,           // moved away while its subfolders were searched
    TooDeep,         // its path would be longer than any Windows path
};

// The words a report gives a gap.
QString searchGapText(SearchGap gap);

// One name of a listing, in the file system's bytes (UTF-8); valid while the listing lives.
struct FolderEntry {
    std::string_view name;
    EntryKind kind = EntryKind::Other;
};

// What a stat of one entry tells; a symbolic link is followed.
struct FileStatus {
    qint64 size = 0;
    qint64 modifiedSeconds = 0;  // since the epoch, UTC
    bool isFolder = false;
    bool isRegular = false;
    bool ownerWritable = true;
    quint64 device = 0;
    quint64 inode = 0;
};

// Sequential reading of one file's contents.
class FileReader {
public:
    virtual ~FileReader() = default;
    // Bytes read; 0 at the end; -1 when the read fails.
    virtual qint64 read(char* buffer, qint64 maxSize) = 0;
};

// The entries of one folder, read in one pass and kept so the files and the subfolders of the folder are
// taken from the same listing. The folder stays open while the listing lives so entries are reached
// relative to it, whatever happens to the path meanwhile.
class FolderListing {
public:
    virtual ~FolderListing() = default;
    virtual std::size_t count() const = 0;
    virtual FolderEntry entry(std::size_t index) const = 0;
    // nullopt when the entry has gone or cannot be examined.
    virtual std::optional<FileStatus> status(std::size_t index) const = 0;
    // Which regular file the entry named when it was listed, where the listing itself tells that faithfully;
    // nullopt where only status() does (a link, or a file system whose listed numbers are not its files').
    virtual std::optional<FileIdentity> listedIdentity(std::size_t index) const = 0;
    // A subfolder on the same file system as this listing; null for a symbolic link, a mount point, or a
    // folder that cannot be listed, with gap (when given) saying what the search misses. The listing may
    // let its own folder go while the subfolder lives, so that a deep tree does not hold one open folder
    // per level; it takes it back when the subfolder is done.
    virtual std::unique_ptr<FolderListing> openSubfolder(std::size_t index, SearchGap* gap = nullptr) const = 0;
    // Whether openSubfolder keeps this folder open, so that two threads may open and search its subfolders at
    // once (each then only reads the listing).
    virtual bool keepsFolderOpen() const = 0;
    // Whether every name was read.
    virtual bool complete() const = 0;
    // null when the file cannot be opened for reading.
    virtual std::unique_ptr<FileReader> openFile(std::size_t index) const = 0;
};

}  // namespace common
