#pragma once

#include <QFile>
#include <QString>

#include <memory>

namespace common {

// How giving a finished file its final name went.
enum class PublishResult { Done, NameTaken, Failed };

// Makes a folder ready to hold files of this user alone. Every folder of the absolute host path is
// opened from "/" without following a link (links above the user's own folders are resolved when the
// path is chosen, see resolvedPath); a missing one is made owner-only whatever the umask; the last must
// belong to this user and be writable by nobody else, and no folder above it may be changed by another
// user (one that belongs to another user than root, or that everyone, or a group other than root's, may
// write to without the sticky bit), so no other user can swap or remove what it holds.
// Returns why the folder cannot be used, empty when it can.
QString preparePrivateFolder(const QString& hostPath);

// A folder of this user alone (made ready as preparePrivateFolder does), held open: every file in it is
// made, published and removed relative to the folder held, never again by its path, so a folder swapped
// after the check redirects nothing.
class HeldPrivateFolder {
public:
    // Null with *refusal set (the words of preparePrivateFolder) when the folder cannot be used.
    static std::unique_ptr<HeldPrivateFolder> open(const QString& hostPath, QString* refusal);
    ~HeldPrivateFolder();
    HeldPrivateFolder(const HeldPrivateFolder&) = delete;
    HeldPrivateFolder& operator=(const HeldPrivateFolder&) = delete;

    QString hostPath() const { return m_hostPath; }
    // The folder's descriptor, for a lock on it.
    int handle() const { return m_fd; }

    // A new file of ours under a fresh name (prefix, a random part, suffix), made exclusively and owner-only:
    // never a name someone planted. Open for reading and writing; null with *error set when none could be made.
    std::unique_ptr<QFile> createFile(const QString& prefix, const QString& suffix, QString* name,
                                      QString* error) const;
    // Whether anything stands under the name, link or not.
    bool exists(const QString& name) const;
    // Gives a finished file its final name only when no file has that name yet, then flushes the folder.
    PublishResult publish(const QString& name, const QString& finalName, QString* error) const;
    void remove(const QString& name) const;

private:
    HeldPrivateFolder(int fd, QString hostPath) : m_fd(fd), m_hostPath(std::move(hostPath)) {}

    int m_fd = -1;
    QString m_hostPath;
};

// Writes a file opened by us to the disk itself; empty on success, else the system's words.
QString flushFileToDisk(const QFile& file);

// The absolute path with every link of its existing part resolved; a missing rest is kept as written.
QString resolvedPath(const QString& hostPath);

}  // namespace common
