#pragma once

#include <QString>
#include <memory>
#include <optional>

namespace common {

// What opening a found file for reading tells: its length, its modification time and which file it is.
struct OpenedFileFacts {
    qint64 size = 0;
    qint64 modifiedSeconds = 0;  // since the epoch, UTC
    quint64 device = 0;
    quint64 inode = 0;
};

// A folder held open, so that the files found in it are opened by name without walking their path again.
class OpenFolder {
public:
    explicit OpenFolder(const QString& hostPath);
    ~OpenFolder();
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;

    bool isOpen() const { return m_fd >= 0; }
    // The subfolder of that name, opened relative to this one without following a link; null when it
    // cannot be opened.
    std::unique_ptr<OpenFolder> openChild(const QString& name) const;
    // Opens the regular file of that name for reading and closes it again. nullopt when it cannot be
    // opened (gone, no permission, locked) or is not a regular file; a symbolic link is not followed, so
    // a link planted under a junk name is never taken for the file it points to.
    std::optional<OpenedFileFacts> openForReading(const QString& name) const;

private:
    explicit OpenFolder(int fd) : m_fd(fd) {}

    int m_fd = -1;
};

}  // namespace common
