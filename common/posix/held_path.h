#pragma once

#include "common/posix/descriptor.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <sys/stat.h>
#include <sys/types.h>

namespace common {

// Whether a symbolic link met on the way is followed.
enum class LinkRule {
    Never,
    // As the kernel's protection of links in sticky folders, applied everywhere: only a link that belongs
    // to the caller, to root or to the owner of the folder holding it, so that another user who may write
    // a folder of the path cannot steer the walk elsewhere.
    OwnerRule,
};

// What a walk insists on. The defaults: no link followed, nothing made, any owner, any mount.
struct WalkPolicy {
    LinkRule links = LinkRule::Never;
    // Whether the walk's last name may itself be a link (under `links`); when not, a link there fails.
    bool followLast = true;
    // Missing folders are made with this mode, made exact whatever the umask when it is 0700; 0 makes none.
    mode_t createMode = 0;
    // No folder on the way may be changed by another user: each belongs to the caller or root, and none is
    // writable by others or by a group other than root's unless it is sticky (then only an entry's owner
    // may rename it). Whoever may change a folder of the path may put a folder of their own in place of ours.
    bool privateChain = false;
    // The folder reached must belong to the caller, and neither group nor others may write to it.
    bool ownFolder = false;
    // The walk never enters another mount than the one it started on.
    bool oneMount = false;
    // Each folder held knows the top folder of its mount (for a Trash at the top of a mount).
    bool mountTop = false;
    // The kernel's openat2 walks in one call where the policy allows; tests turn it off to reach the
    // walk by steps on every kernel.
    bool kernelWalk = true;
};

// Why a walk stopped.
enum class WalkFailure {
    None,
    System,       // a system call failed; `error` says how
    Link,         // a link where the policy follows none
    ForeignLink,  // a link the owner rule does not follow
    NotFolder,    // a name on the way is no folder
    OtherMount,   // a name on the way is the top of another mount
    Changeable,   // a folder on the way may be changed by another user
    NotOurs,      // the folder reached belongs to another user
    OpenToOthers, // group or others may write to the folder reached
    NotAbsolute,  // the path does not begin at "/"
};

// A folder reached by a walk, held open (O_RDONLY | O_DIRECTORY), with the path it was reached by.
struct HeldFolder {
    Descriptor fd;
    QByteArray path;  // clean and absolute: "/" or "/a/b"
    quint64 mount = 0;  // with WalkPolicy::oneMount or mountTop
    // With WalkPolicy::mountTop: the top folder of its mount, held, and its path.
    std::shared_ptr<const Descriptor> top;
    QByteArray topPath;
    int get() const { return fd.get(); }
};

// Where a walk ended: the folder reached (with the last name inside it, for a walk to a parent), or where
// and why it stopped.
struct HeldPath {
    std::shared_ptr<const HeldFolder> folder;
    QByteArray name;  // the last name, for PathResolver::parent; empty for PathResolver::folder
    WalkFailure failure = WalkFailure::None;
    int error = 0;        // the system's error number, for WalkFailure::System
    QByteArray stoppedAt; // the path walked up to and including the name the walk stopped at
    bool atLast = false;  // the walk stopped at the path's last name
    bool missing = false; // nothing stands under the name the walk stopped at (and none could be made)

    explicit operator bool() const { return failure == WalkFailure::None; }
    // The failure in words, about the path's last name or a folder of its path ("it is a symbolic link",
    // "a folder of its path may be changed by another user").
    QString reason() const;
};

// The one way to reach a host path: walks an absolute path from "/" into held folder descriptors, under
// an explicit policy, as systemd's chase() does. Where no folder on the way needs a look of its own, the
// kernel walks the path in one openat2 call (no links, no mount crossed when asked); otherwise, or where
// the kernel lacks it, the walk goes name by name, each opened relative to the folder before it without
// following a link.
//
// One resolver serves one operation and keeps the folders it reached, a bounded number of them: a path
// below a folder already held is walked from that folder, so many files of one folder cost one walk and a
// deep chain is never walked again from "/". A folder swapped for a link after it was reached redirects
// nothing: the folder held is the one that was there.
class PathResolver {
public:
    explicit PathResolver(WalkPolicy policy = {}, qsizetype mostHeld = 256);
    ~PathResolver();
    PathResolver(const PathResolver&) = delete;
    PathResolver& operator=(const PathResolver&) = delete;

    const WalkPolicy& policy() const { return m_policy; }

    // The folder at the absolute path, held.
    HeldPath folder(const QByteArray& absolutePath);
    HeldPath folder(const QString& absolutePath);
    // The folder holding the path's last name, held, and that name (never "", "." or "..").
    HeldPath parent(const QByteArray& absolutePath);
    HeldPath parent(const QString& absolutePath);
    // The folder `name` (a single name) inside a folder this resolver reached, held: one step, however deep
    // the folder lies, where walking its path again would cost a look at every folder above.
    HeldPath child(const std::shared_ptr<const HeldFolder>& folder, const QByteArray& name);

private:
    // Each takes a clean absolute path ("/" or "/a/b").
    HeldPath walk(const QByteArray& path, bool toParent);
    HeldPath walkOnce(const QByteArray& path, bool toParent);
    bool outOfDescriptors(const HeldPath& held) const;
    // Each walks the names of `path` from the offset `from` on, from `start`, whose path ends just before it.
    HeldPath walkFrom(std::shared_ptr<const HeldFolder> start, const QByteArray& path, qsizetype from);
    HeldPath walkByKernel(const std::shared_ptr<const HeldFolder>& start, const QByteArray& path, qsizetype from);
    HeldPath walkBySteps(std::shared_ptr<const HeldFolder> start, const QByteArray& path, qsizetype from);
    std::shared_ptr<const HeldFolder> root(int* error);
    // The held folder nearest above `path` (or at it), and the offset in `path` where the names below it begin.
    std::shared_ptr<const HeldFolder> nearestHeld(const QByteArray& path, qsizetype* from) const;
    void keep(const std::shared_ptr<const HeldFolder>& folder);

    WalkPolicy m_policy;
    qsizetype m_mostHeld;
    QHash<QByteArray, std::shared_ptr<const HeldFolder>> m_held;
};

// One step of a walk, the link-safe primitive every walk is made of: the folder `name` inside `parent`,
// opened without following a link (made with policy.createMode when missing and asked for), held
// O_RDONLY | O_DIRECTORY. The name must be a single name. Links are never followed here; policy.privateChain
// and policy.ownFolder are checked on the folder opened (ownFolder: ours and open to nobody else;
// privateChain: nobody else may change it). On failure the descriptor is -1 and `failure` says why.
Descriptor openHeldChild(int parent, const QByteArray& name, const WalkPolicy& policy, WalkFailure* failure,
                         int* error);

// Whether a user other than the caller (and root) may rename or replace what the folder holds.
bool changeableByOthers(const struct stat& folder);

// The kernel's id of the mount a descriptor lies on (the device number where the kernel has no ids).
quint64 mountOf(int fd);

}  // namespace common
