#pragma once

#include <QString>

namespace common {

// Makes a folder ready to hold files of this user alone. Every folder of the absolute host path is
// opened from "/" without following a link (links above the user's own folders are resolved when the
// path is chosen, see resolvedPath); a missing one is made owner-only whatever the umask; the last must
// belong to this user and be writable by nobody else, and no folder above it may be changed by another
// user (one that belongs to another user than root, or everyone may write to without the sticky bit), so
// no other user can swap or remove what it holds.
// Returns why the folder cannot be used, empty when it can.
QString preparePrivateFolder(const QString& hostPath);

// The absolute path with every link of its existing part resolved; a missing rest is kept as written.
QString resolvedPath(const QString& hostPath);

}  // namespace common
