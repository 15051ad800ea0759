#pragma once

#include <QByteArrayView>

namespace common {

class HeldPrivateFolder;

// Held by every process while it has temporary files in one folder. The holder that finds no other
// holder removes the temporary files of writers killed before they finished: with every writer holding
// the lock, a temporary file seen then has no living writer.
class FolderWritersLock {
public:
    using TemporaryName = bool (*)(QByteArrayView name);

    // isTemporary tells this program's temporary files by their names; only regular files of this user
    // with such a name are removed. The folder is reached through its held descriptor, never by its path;
    // one that cannot be opened or locked is left as it is.
    FolderWritersLock(const HeldPrivateFolder& folder, TemporaryName isTemporary);
    ~FolderWritersLock();
    FolderWritersLock(const FolderWritersLock&) = delete;
    FolderWritersLock& operator=(const FolderWritersLock&) = delete;

private:
    void lock(TemporaryName isTemporary);
    void removeLeftovers(TemporaryName isTemporary) const;

    int m_fd = -1;
};

}  // namespace common
