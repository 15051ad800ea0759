#pragma once

#include <QString>

#include <memory>

namespace common {

class PartFile;

// A folder that restored files are written into, held open. Subfolders are entered and created inside
// it without following a link, names are looked at without following one, and files are written under a
// temporary name and given their own name only once complete, so nothing lands outside the folder and a
// failed write replaces nothing.
class DestinationFolder {
public:
    ~DestinationFolder();
    DestinationFolder(const DestinationFolder&) = delete;
    DestinationFolder& operator=(const DestinationFolder&) = delete;

    // The folder chosen by the user, an absolute host path. A link on the way is followed only when it
    // belongs to the user running us, to root, or to the owner of the folder holding it (the kernel's
    // rule for links in shared sticky folders, applied everywhere), so another user cannot redirect the
    // restore with a link planted in a shared folder. With create, missing folders are made on the way.
    // Null when it cannot be opened; error receives the reason.
    static std::unique_ptr<DestinationFolder> open(const QString& hostPath, QString* error, bool create = false);

    // The subfolder of that name, made when missing; null when the name is taken by a file or a link.
    std::unique_ptr<DestinationFolder> subfolder(const QString& name, QString* error) const;

    enum class Kind { Missing, File, Other, Unknown };
    struct Entry {
        Kind kind = Kind::Missing;
        qint64 modifiedSeconds = 0;
        QString error;  // with Unknown: the system's words for why the name could not be looked at
    };
    // What stands under the name now; a link counts as Other and is not followed. Unknown when the name
    // cannot be looked at (too long, no permission, an I/O error).
    Entry entry(const QString& name) const;

    // Writes everything written on the folder's file system to the disk; files are named only when
    // complete, so one call at the end of a restore stands for a flush of each file. Empty on success,
    // else the system's words.
    QString flushFileSystem() const;

    // A new hidden file to write into, with the permission bits given (read, write and execute only)
    // narrowed by the umask; null on failure.
    std::unique_ptr<PartFile> createPart(QString* error, int permissions = 0666) const;

private:
    explicit DestinationFolder(int fd) : m_fd(fd) {}
    friend class PartFile;

    int m_fd = -1;
};

// A file being written into a destination folder, unnamed (or, where the system cannot name such a file
// later, under a hidden temporary name) until committed; removed again unless committed. It lives no
// longer than the folder it was made in.
class PartFile {
public:
    ~PartFile();
    PartFile(const PartFile&) = delete;
    PartFile& operator=(const PartFile&) = delete;

    bool write(const char* data, qint64 size, QString* error);
    enum class Commit { Done, NameTaken, Failed };
    // Sets the modification time, then gives the file its name: over a file of that name only when
    // replace is set (the file is flushed first, so the old one is never lost to a half-written new one),
    // else only when the name is free.
    Commit commit(const QString& name, qint64 modifiedSeconds, bool replace, QString* error);

private:
    PartFile(int folderFd, int fd, QByteArray name) : m_folderFd(folderFd), m_fd(fd), m_name(std::move(name)) {}
    friend class DestinationFolder;

    // Gives the unnamed file the name target when it is free.
    Commit linkUnnamed(const QByteArray& target, QString* error);
    // Links the unnamed file under name; false with errno set when it cannot.
    bool linkTo(const QByteArray& name) const;

    int m_folderFd;
    int m_fd;
    QByteArray m_name;  // empty while the file is unnamed
    bool m_committed = false;
};

}  // namespace common
