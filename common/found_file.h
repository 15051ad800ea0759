#pragma once

#include "common/file_identity.h"
#include "common/shell.h"

#include <QString>

#include <functional>

#include <memory>
#include <optional>
#include <variant>

namespace common {

// What a regular file is at one moment: its length, its modification time to the nanosecond, its
// permission bits and which file it is; beside that, how much of it the disk holds.
struct FileState {
    qint64 size = 0;
    qint64 modifiedSeconds = 0;  // since the epoch, UTC
    qint64 modifiedNanoseconds = 0;
    quint32 permissions = 0;  // the mode without the file type
    FileIdentity identity;
    // The bytes allocated for it; fewer than its size in a sparse file. The file system may change it
    // without the file changing, so it takes no part in comparing.
    qint64 allocatedBytes = 0;

    bool operator==(const FileState& other) const {
        return size == other.size && modifiedSeconds == other.modifiedSeconds &&
               modifiedNanoseconds == other.modifiedNanoseconds && permissions == other.permissions &&
               identity == other.identity;
    }
};

// The folders of found files, reached once and then held, so that many files of one folder cost one walk:
// a start folder from "/" one name at a time without following a link, a folder below one by a single step
// from the folder above. A folder swapped for a link after it was opened does not redirect anything: the
// folder held is the one that was there. At most a bounded number are held at once (each is a descriptor).
class HeldFolders {
public:
    // Maps a start folder's Windows form to its host path; nullopt when its drive is not mapped.
    using HostOf = std::function<std::optional<QString>(const QString& windowsFolder)>;

    explicit HeldFolders(HostOf hostOf);
    ~HeldFolders();
    HeldFolders(const HeldFolders&) = delete;
    HeldFolders& operator=(const HeldFolders&) = delete;

    // The folder, held at least until the next call; or why it cannot be reached (the failure carries no path).
    std::variant<int, ShellFailure> folder(const ShellFolder& folder);

private:
    struct Held;
    std::unique_ptr<Held> m_held;
};

// Whether anything stands under the file's name in its folder, looked at exactly as named, its folder reached
// as the shell reaches it; nullopt when its start folder has no host path here. Where that cannot be told
// (no permission), something does.
std::optional<bool> nameTaken(const ShellFile& file, HeldFolders& folders);

// A found file opened for reading the way the shell reaches it to remove it: its folder reached without
// following a link, the file itself no link and the same file as found. A link planted under a junk name,
// or a folder swapped for one, never lets another file be read.
class FoundFile {
public:
    ~FoundFile();
    FoundFile(const FoundFile&) = delete;
    FoundFile& operator=(const FoundFile&) = delete;

    // The failure carries no path; the caller adds it. Its folder is taken from `folders`.
    static std::variant<std::unique_ptr<FoundFile>, ShellFailure> open(const ShellFile& file, HeldFolders& folders);
    // What the file under that name is now, reached the same way.
    static std::variant<FileState, ShellFailure> state(const ShellFile& file, HeldFolders& folders);
    // Removes the file for good from the folder it was reached in, when it is still as `expected`: the file
    // that was read, not changed since. The failure carries no path.
    static std::optional<ShellFailure> removeAsFound(const ShellFile& file, const FileState& expected,
                                                     HeldFolders& folders);

    const FileState& openedState() const { return m_state; }
    // Bytes read, 0 at the end, -1 on an error (errorText() says which).
    qint64 read(char* buffer, qint64 size);
    QString errorText() const { return m_error; }

private:
    FoundFile(int fd, FileState state) : m_fd(fd), m_state(state) {}

    int m_fd = -1;
    FileState m_state;
    QString m_error;
};

}  // namespace common
