#pragma once

#include "common/posix/descriptor.h"
#include "common/posix/held_path.h"

#include <QString>

namespace common {

// A folder of the program's own (state, cache) opened by its path and held, or why not.
struct PrivateFolder {
    Descriptor folder;  // open (O_RDONLY | O_DIRECTORY) on success
    QString refusal;    // set when the path is unsafe to write through: a link or a folder of another user
    int error = 0;      // the system's error number otherwise
};

// Opens the folder at path, making it and its missing parents 0700. A link on the way is followed only
// where the system's protection of links in shared folders would follow it: the link belongs to the
// caller, root, or the owner of the folder that holds it, so another user with the right to write a
// parent cannot steer us elsewhere. No folder on the way may be changed by another user (see
// WalkPolicy::privateChain), and the folder itself must be a real folder (no link) of this user that
// neither group nor others may write; its mode is never changed.
PrivateFolder openPrivateFolder(const QString& path);

// The policy of a folder of this user alone: made 0700 when missing, the chain private, the folder ours.
WalkPolicy privateFolderPolicy(LinkRule links);

// The folder of preparePrivateFolder (no link anywhere on the way), held.
HeldPath holdPrivateFolder(const QString& hostPath);

}  // namespace common
