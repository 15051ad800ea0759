#pragma once

#include "common/posix/descriptor.h"

#include <QByteArray>

#include <sys/types.h>

namespace common {

// Where a walk ended: the folder reached, or the name it stopped at and why.
struct GuardedWalk {
    Descriptor folder;       // open O_RDONLY | O_DIRECTORY on success
    QByteArray name;         // the name the walk stopped at
    int error = 0;           // the system's error number at that name
    bool foreignLink = false;  // stopped at a link it may not follow
    bool last = false;       // the stop was at the path's last name
};

// Walks an absolute host path from "/" one name at a time. A link on the way is followed only where the
// kernel's protection of links in sticky folders would follow it, applied everywhere: the link belongs
// to the caller, to root or to the owner of the folder holding it, so another user who may write a
// parent cannot steer the walk elsewhere. The link's target is read from the very link examined. With
// createMode set, missing folders are made with it (the umask still applies); followLast says whether
// the last name may itself be such a link (when not, a link there stops the walk with ELOOP).
GuardedWalk walkGuarded(const QByteArray& absolutePath, mode_t createMode, bool followLast);

}  // namespace common
