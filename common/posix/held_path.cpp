/*
 * Resolves absolute paths to folder descriptors under a WalkPolicy, and keeps each folder it
 * reaches by its clean path so that later walks start from the nearest one held. A walk first
 * tries a single openat2 call that refuses links and escapes. It falls back to a step-by-step walk
 * through openHeldChild, which checks each folder, follows links only by the owner rule and can
 * create missing folders. Mount ids and each mount's top folder travel with every held folder when
 * the policy asks for them. When descriptors run out, the held folders are dropped and the walk is
 * tried once more.
 */
#include "common/posix/held_path.h"

#include "common/posix/system_failure.h"

#include <QFile>
#include <QList>

#include <atomic>
#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace common {

namespace {

// Links followed on one walk at most, as the kernel allows.
constexpr int kMostLinks = 40;

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

// Set once the kernel turned openat2 away (too old, or filtered): the walk goes by steps from then on.
std::atomic<bool> g_noKernelWalk{false};

// The path without "", "." and with ".." taken back lexically (above "/" is "/"): "/" or "/a/b", made in
// one pass without a piece per name, as a deep path has thousands.
QByteArray cleanPath(const QByteArray& path) {
    // Example: "/a/./b/../c" yields the pieces "", "a", ".", "b", "..", "c", and clean grows "/a",
    // "/a/b", back to "/a", then "/a/c". A ".." at the top truncates to nothing, so "/../x" gives
    // "/x".
    QByteArray clean;
    clean.reserve(path.size());
    for (qsizetype at = 0; at < path.size();) {
        qsizetype end = path.indexOf('/', at);
        if (end < 0)
            end = path.size();
        const QByteArrayView name(path.constData() + at, end - at);
        if (name == "..")
            clean.truncate(std::max<qsizetype>(clean.lastIndexOf('/'), 0));
        else if (!name.isEmpty() && name != ".")
            clean.append('/').append(name);
        // When the last piece has no '/' after it, end is path.size(), and at moves past the end,
        // which ends the loop.
        at = end + 1;
    }
    return clean.isEmpty() ? QByteArray("/") : clean;
}

QByteArray joined(const QByteArray& base, const QByteArray& name) {
    // Avoids a doubled slash when the base is the root: "/" and "a" give "/a".
    return base == "/" ? '/' + name : base + '/' + name;
}

// Where the names below the held folder `held` begin in the clean path of a folder under it.
qsizetype below(const QByteArray& held) { return held == "/" ? 1 : held.size() + 1; }

HeldPath stopped(WalkFailure failure, int error, const QByteArray& at, bool atLast) {
    HeldPath held;
    held.failure = failure;
    held.error = error;
    held.stoppedAt = at;
    held.atLast = atLast;
    return held;
}

// The folder's own rule, for WalkPolicy::ownFolder.
WalkFailure ownRule(const struct stat& st) {
    if (st.st_uid != ::geteuid())
        return WalkFailure::NotOurs;
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        return WalkFailure::OpenToOthers;
    return WalkFailure::None;
}

// Reopens a folder held O_PATH for reading; a folder we may only pass through stays held O_PATH,
// which still serves every call relative to it.
Descriptor readable(Descriptor entry) {
    // A folder we may search but not read fails to open here; its O_PATH descriptor is kept
    // instead of failing the walk.
    Descriptor folder(::openat(entry.get(), ".", kFolderFlags));
    if (folder.get() >= 0)
        return folder;
    return entry;
}

}  // namespace

// A folder counts as changeable when it belongs to someone other than us or root, or when others
// or a non-root group may write to it without the sticky bit. Example: /tmp, owned by root with
// mode 1777, passes; a folder with mode 0775 and a user group fails.
bool changeableByOthers(const struct stat& st) {
    const bool sticky = st.st_mode & S_ISVTX;
    const bool othersOwnIt = st.st_uid != ::geteuid() && st.st_uid != 0;
    const bool othersWrite = (st.st_mode & S_IWOTH) && !sticky;
    const bool groupWrites = (st.st_mode & S_IWGRP) && st.st_gid != 0 && !sticky;
    return othersOwnIt || othersWrite || groupWrites;
}

// Returns 0 when statx fails, and callers take 0 as no mount known. A kernel that does not report
// STATX_MNT_ID gets the device numbers instead, packed as major << 32 | minor.
quint64 mountOf(int fd) {
    struct statx st {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &st) != 0)
        return 0;
    if (st.stx_mask & STATX_MNT_ID)
        return st.stx_mnt_id;
    return (quint64(st.stx_dev_major) << 32) | st.stx_dev_minor;
}

// Opens name under parent without following it, optionally making it first, then tests it in
// order: a link, not a folder, the owner rule, then the private chain. The first test that fails
// is reported and an empty descriptor is returned. On a system failure, *error carries errno.
Descriptor openHeldChild(int parent, const QByteArray& name, const WalkPolicy& policy, WalkFailure* failure,
                         int* error) {
    *failure = WalkFailure::None;
    *error = 0;
    Descriptor entry(::openat(parent, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    bool made = false;
    // EEXIST from mkdirat means another process made the name in between; the reopen below then
    // sees whatever stands there now, which is tested like any other entry.
    if (entry.get() < 0 && errno == ENOENT && policy.createMode != 0) {
        if (::mkdirat(parent, name.constData(), policy.createMode) == 0) {
            made = true;
        } else if (errno != EEXIST) {
            *failure = WalkFailure::System;
            *error = errno;
            return Descriptor();
        }
        entry = Descriptor(::openat(parent, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    }
    struct stat st {};
    if (entry.get() < 0 || ::fstat(entry.get(), &st) != 0) {
        *failure = WalkFailure::System;
        *error = errno;
        return Descriptor();
    }
    if (S_ISLNK(st.st_mode))
        *failure = WalkFailure::Link;
    else if (!S_ISDIR(st.st_mode))
        *failure = WalkFailure::NotFolder;
    else if (policy.ownFolder && ownRule(st) != WalkFailure::None)
        *failure = ownRule(st);
    else if (policy.privateChain && changeableByOthers(st))
        *failure = WalkFailure::Changeable;
    if (*failure != WalkFailure::None)
        return Descriptor();
    Descriptor folder = readable(std::move(entry));
    // The umask may have taken the owner's own rights from a private folder; it is ours, just made.
    if (made && policy.createMode == 0700)
        ::fchmod(folder.get(), 0700);
    return folder;
}

// Link, ForeignLink, NotFolder and OtherMount use two texts, depending on whether the stop was at
// the last name or on the way; the other reasons use one text.
QString HeldPath::reason() const {
    switch (failure) {
    case WalkFailure::None:
        return QString();
    case WalkFailure::System:
        return systemText(error);
    case WalkFailure::Link:
        return atLast ? QStringLiteral("it is a symbolic link") : QStringLiteral("a folder of its path is a symbolic link");
    case WalkFailure::ForeignLink:
        return atLast ? QStringLiteral("it is a link that belongs to another user")
                      : QStringLiteral("a link on its path belongs to another user");
    case WalkFailure::NotFolder:
        return atLast ? QStringLiteral("it is not a folder") : QStringLiteral("a folder of its path is not a folder");
    case WalkFailure::OtherMount:
        return atLast ? QStringLiteral("it lies on another file system")
                      : QStringLiteral("a folder of its path lies on another file system");
    case WalkFailure::Changeable:
        return QStringLiteral("a folder of its path may be changed by another user");
    case WalkFailure::NotOurs:
        return QStringLiteral("it belongs to another user");
    case WalkFailure::OpenToOthers:
        return QStringLiteral("other users may write to it");
    case WalkFailure::NotAbsolute:
        return QStringLiteral("it is not an absolute path");
    }
    return QString();
}

// mostHeld is at least 1, so keep always has room for the folder it is given.
PathResolver::PathResolver(WalkPolicy policy, qsizetype mostHeld)
    : m_policy(policy), m_mostHeld(std::max<qsizetype>(mostHeld, 1)) {}

PathResolver::~PathResolver() = default;

HeldPath PathResolver::folder(const QString& absolutePath) { return folder(QFile::encodeName(absolutePath)); }
HeldPath PathResolver::parent(const QString& absolutePath) { return parent(QFile::encodeName(absolutePath)); }

// The path is cleaned lexically before any walk, so "/a/link/.." becomes "/a" without link ever
// being looked at.
HeldPath PathResolver::folder(const QByteArray& absolutePath) {
    if (!absolutePath.startsWith('/'))
        return stopped(WalkFailure::NotAbsolute, 0, absolutePath, true);
    return walk(cleanPath(absolutePath), false);
}

HeldPath PathResolver::parent(const QByteArray& absolutePath) {
    if (!absolutePath.startsWith('/'))
        return stopped(WalkFailure::NotAbsolute, 0, absolutePath, true);
    const QByteArray path = cleanPath(absolutePath);
    // The root has no parent folder and no name within one.
    if (path == "/")
        return stopped(WalkFailure::NotFolder, 0, "/", true);
    return walk(path, true);
}

// At most one retry: outOfDescriptors is false once m_held is empty, and the second result is
// returned whatever it is.
HeldPath PathResolver::walk(const QByteArray& path, bool toParent) {
    HeldPath held = walkOnce(path, toParent);
    if (outOfDescriptors(held)) {
        m_held.clear();
        held = walkOnce(path, toParent);
    }
    return held;
}

bool PathResolver::outOfDescriptors(const HeldPath& held) const {
    // The folders kept for later walks may be what used the descriptors up: they go, and the walk is tried
    // once more, so that nothing is left out for the sake of a faster walk.
    return held.failure == WalkFailure::System && (held.error == EMFILE || held.error == ENFILE) && !m_held.isEmpty();
}

HeldPath PathResolver::walkOnce(const QByteArray& path, bool toParent) {
    // For a parent walk, the folder is the path without its last name: "/a/b" gives "/a", and "/a"
    // (last == 0) gives "/". On success, the last name is returned in held.name.
    const qsizetype last = path.lastIndexOf('/');
    const QByteArray folder = !toParent ? path : last == 0 ? QByteArray("/") : path.first(last);
    qsizetype from = 1;
    std::shared_ptr<const HeldFolder> start = nearestHeld(folder, &from);
    if (!start) {
        int error = 0;
        start = root(&error);
        // The failure counts as at the last name only when the folder asked for is "/" itself.
        if (!start)
            return stopped(WalkFailure::System, error, "/", folder == "/");
    }
    HeldPath held = walkFrom(std::move(start), folder, from);
    if (held && toParent)
        held.name = path.sliced(last + 1);
    // A failed parent walk stopped on the way to the parent, so it is never at the path's last
    // name.
    if (!held && toParent)
        held.atLast = false;
    return held;
}

// Only a single plain name is accepted, so the walk cannot leave folder or go down several levels;
// it starts right after folder's path in the joined path.
HeldPath PathResolver::child(const std::shared_ptr<const HeldFolder>& folder, const QByteArray& name) {
    if (name.isEmpty() || name == "." || name == ".." || name.contains('/') || name.contains('\0'))
        return stopped(WalkFailure::NotFolder, 0, joined(folder->path, name), true);
    const QByteArray path = joined(folder->path, name);
    HeldPath held = walkFrom(folder, path, below(folder->path));
    if (outOfDescriptors(held)) {
        m_held.clear();
        held = walkFrom(folder, path, below(folder->path));
    }
    return held;
}

HeldPath PathResolver::walkFrom(std::shared_ptr<const HeldFolder> start, const QByteArray& path, qsizetype from) {
    // When nothing is left to walk, the start itself is the answer; it is not kept again or
    // checked against ownFolder here.
    if (from >= path.size()) {
        HeldPath held;
        held.folder = std::move(start);
        return held;
    }
    // The kernel cannot look at each folder it passes, nor follow a link by the owner rule; a link or a
    // missing folder on the way sends the walk to the steps, which follow or make it, or say why not.
    const bool kernelMay = m_policy.kernelWalk && !m_policy.privateChain && !g_noKernelWalk.load();
    if (kernelMay) {
        HeldPath held = walkByKernel(start, path, from);
        // NotOurs and OpenToOthers are final, since the kernel reached the same folder the steps
        // would. Any other failure, such as a link, a missing folder, a changed mount or an
        // unusable openat2, goes to the steps.
        if (held || held.failure == WalkFailure::NotOurs || held.failure == WalkFailure::OpenToOthers)
            return held;
    }
    return walkBySteps(std::move(start), path, from);
}

HeldPath PathResolver::walkByKernel(const std::shared_ptr<const HeldFolder>& start, const QByteArray& path,
                                    qsizetype from) {
    open_how how {};
    how.flags = kFolderFlags;
    // RESOLVE_BENEATH keeps the result under the start folder; the path was cleaned, so it holds
    // no "..".
    how.resolve = RESOLVE_NO_SYMLINKS | RESOLVE_NO_MAGICLINKS | RESOLVE_BENEATH;
    if (m_policy.oneMount)
        how.resolve |= RESOLVE_NO_XDEV;
    // A path longer than one call takes goes in pieces, each from the folder the one before reached.
    Descriptor passed;
    int at = start->get();
    long fd = -1;
    while (from < path.size()) {
        qsizetype end = path.size();
        // Each piece ends at a '/' so that it stays under PATH_MAX bytes. Example: with PATH_MAX
        // at 4096 and from at 1, the piece ends at the last '/' at or before offset 4096. A single
        // name that long cannot be split and fails with ENAMETOOLONG.
        if (end - from >= PATH_MAX) {
            end = path.lastIndexOf('/', from + PATH_MAX - 1);
            if (end <= from)
                return stopped(WalkFailure::System, ENAMETOOLONG, path, false);
        }
        const QByteArray relative = path.sliced(from, end - from);
        do {
            fd = ::syscall(SYS_openat2, at, relative.constData(), &how, sizeof how);
        } while (fd < 0 && (errno == EINTR || errno == EAGAIN));
        if (fd < 0) {
            // These errors mark openat2 as unusable for the whole process through the shared
            // atomic; every later walk in every resolver goes by steps.
            if (errno == ENOSYS || errno == EPERM || errno == EINVAL || errno == E2BIG)
                g_noKernelWalk = true;
            return stopped(WalkFailure::System, errno, relative, false);
        }
        from = end + 1;
        if (from < path.size()) {
            // passed holds each intermediate folder; assigning the next one closes the previous.
            // The final fd is not put in passed and becomes the held folder below.
            passed = Descriptor(int(fd));
            at = passed.get();
        }
    }
    auto folder = std::make_shared<HeldFolder>();
    folder->fd = Descriptor(int(fd));
    folder->path = path;
    if (m_policy.ownFolder || m_policy.mountTop) {
        struct stat st {};
        if (::fstat(folder->get(), &st) != 0)
            return stopped(WalkFailure::System, errno, folder->path, true);
        if (m_policy.ownFolder && ownRule(st) != WalkFailure::None)
            return stopped(ownRule(st), 0, folder->path, true);
    }
    if (m_policy.oneMount || m_policy.mountTop) {
        folder->mount = mountOf(folder->get());
        // Another mount on the way: its top is found by the steps.
        if (m_policy.mountTop && folder->mount != start->mount)
            return stopped(WalkFailure::OtherMount, 0, folder->path, true);
        // The walk stayed on the start's mount, so the start's mount top is also this folder's.
        folder->top = start->top;
        folder->topPath = start->topPath;
    }
    keep(folder);
    HeldPath held;
    held.folder = std::move(folder);
    return held;
}

HeldPath PathResolver::walkBySteps(std::shared_ptr<const HeldFolder> start, const QByteArray& path,
                                   qsizetype from) {
    // The path is clean, so splitting yields no empty or "." names; ".." enters only from a link's
    // target.
    std::deque<QByteArray> pending;
    for (const QByteArray& name : path.sliced(from).split('/'))
        pending.push_back(name);
    std::shared_ptr<const HeldFolder> current = std::move(start);
    // Every folder passed is checked as it is entered; the start was checked when it was reached. The
    // folder reached answers to the stricter rule of its own, when asked for, at the end.
    WalkPolicy step = m_policy;
    // Intermediate folders answer only to the chain rules; the ownRule check runs once, after the
    // loop.
    step.ownFolder = false;
    int links = 0;
    bool linked = false;  // after a link the path reached no longer names the folder
    while (!pending.empty()) {
        const QByteArray name = pending.front();
        pending.pop_front();
        const bool last = pending.empty();
        const QByteArray here = joined(current->path, name);
        auto next = std::make_shared<HeldFolder>();
        if (name == "..") {
            // Only from a link's target: the folder above, which is checked like any other.
            next->fd = Descriptor(::openat(current->get(), "..", kFolderFlags));
            struct stat st {};
            if (next->get() < 0 || ::fstat(next->get(), &st) != 0)
                return stopped(WalkFailure::System, errno, here, last);
            if (m_policy.privateChain && changeableByOthers(st))
                return stopped(WalkFailure::Changeable, 0, here, last);
            // The parent's path is taken lexically: "/a/b" gives "/a", and "/a" or "/" gives "/",
            // since lastIndexOf returns 0 and the max keeps one byte.
            next->path = current->path.left(std::max<qsizetype>(current->path.lastIndexOf('/'), 1));
        } else {
            WalkFailure failure = WalkFailure::None;
            int error = 0;
            // The last folder, when ownFolder is asked for, is spared the chain test; passing
            // ownRule at the end implies it anyway, because ownRule demands our ownership and no
            // group or other write.
            step.privateChain = m_policy.privateChain && !(last && m_policy.ownFolder);
            next->fd = openHeldChild(current->get(), name, step, &failure, &error);
            if (failure == WalkFailure::Link) {
                if (m_policy.links == LinkRule::Never || (last && !m_policy.followLast))
                    return stopped(WalkFailure::Link, 0, here, last);
                // The link is opened again to be examined. If something other than a link now
                // stands under the name, it changed in between, and the walk stops with EAGAIN.
                Descriptor link(::openat(current->get(), name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
                struct stat linkStatus {};
                struct stat holder {};
                if (link.get() < 0 || ::fstat(link.get(), &linkStatus) != 0 || ::fstat(current->get(), &holder) != 0)
                    return stopped(WalkFailure::System, errno, here, last);
                if (!S_ISLNK(linkStatus.st_mode))
                    return stopped(WalkFailure::System, EAGAIN, here, last);
                // The same owner rule as the kernel's protection of links in sticky folders: the
                // link must be ours, root's, or owned by the owner of the folder holding it.
                if (linkStatus.st_uid != ::geteuid() && linkStatus.st_uid != 0 && linkStatus.st_uid != holder.st_uid)
                    return stopped(WalkFailure::ForeignLink, 0, here, last);
                // The target is read from the very link examined.
                char target[PATH_MAX];
                const ssize_t length = ::readlinkat(link.get(), "", target, sizeof target);
                if (length < 0)
                    return stopped(WalkFailure::System, errno, here, last);
                if (++links > kMostLinks || length == 0 || length >= ssize_t(sizeof target))
                    return stopped(WalkFailure::System, ELOOP, here, last);
                const QByteArray text(target, qsizetype(length));
                const QList<QByteArray> targetNames = text.split('/');
                // Pushed in reverse, so the target's first name is walked next; a relative target
                // resolves from the folder that holds the link.
                for (auto it = targetNames.crbegin(); it != targetNames.crend(); ++it)
                    if (!it->isEmpty() && *it != ".")
                        pending.push_front(*it);
                if (text.startsWith('/')) {
                    int rootError = 0;
                    std::shared_ptr<const HeldFolder> top = root(&rootError);
                    if (!top)
                        return stopped(WalkFailure::System, rootError, "/", last);
                    // Under oneMount, an absolute target may not jump to the root when the root
                    // lies on another mount than the current folder.
                    if (m_policy.oneMount && top->mount != current->mount)
                        return stopped(WalkFailure::OtherMount, 0, here, last);
                    current = std::move(top);
                }
                linked = true;
                continue;
            }
            if (failure != WalkFailure::None) {
                HeldPath held = stopped(failure, error, here, last);
                struct stat st {};
                // missing tells a caller that the name does not exist at all, as opposed to any
                // other system error, so that it can create the name or walk up further.
                held.missing = failure == WalkFailure::System &&
                               ::fstatat(current->get(), name.constData(), &st, AT_SYMLINK_NOFOLLOW) != 0 &&
                               errno == ENOENT;
                return held;
            }
            next->path = here;
        }
        if (m_policy.oneMount || m_policy.mountTop) {
            next->mount = mountOf(next->get());
            if (m_policy.oneMount && next->mount != current->mount)
                return stopped(WalkFailure::OtherMount, 0, here, last);
            // A folder on a new mount becomes that mount's top, held through a duplicate
            // descriptor; the folders below it inherit it.
            if (next->mount == current->mount) {
                next->top = current->top;
                next->topPath = current->topPath;
            } else {
                next->top = std::make_shared<const Descriptor>(::fcntl(next->get(), F_DUPFD_CLOEXEC, 0));
                next->topPath = next->path;
            }
        }
        current = std::move(next);
    }
    if (m_policy.ownFolder) {
        struct stat st {};
        if (::fstat(current->get(), &st) != 0)
            return stopped(WalkFailure::System, errno, current->path, true);
        if (const WalkFailure failure = ownRule(st); failure != WalkFailure::None)
            return stopped(failure, 0, current->path, true);
    }
    // A folder reached through a link is held under the path asked for, which is the name it was reached by.
    if (linked) {
        // current may be a folder that is itself held, such as the root an absolute link led to,
        // so a duplicate carries the asked path and the held one keeps its own.
        auto named = std::make_shared<HeldFolder>();
        named->fd = Descriptor(::fcntl(current->get(), F_DUPFD_CLOEXEC, 0));
        named->path = path;
        named->mount = current->mount;
        named->top = current->top;
        named->topPath = current->topPath;
        if (named->get() < 0)
            return stopped(WalkFailure::System, errno, named->path, true);
        current = std::move(named);
    }
    keep(current);
    HeldPath held;
    held.folder = std::move(current);
    return held;
}

std::shared_ptr<const HeldFolder> PathResolver::root(int* error) {
    if (const auto it = m_held.constFind("/"); it != m_held.constEnd())
        return *it;
    auto root = std::make_shared<HeldFolder>();
    // The root is opened only once per resolver and held like any other folder; later walks find
    // it in m_held.
    root->fd = Descriptor(::open("/", kFolderFlags));
    if (root->get() < 0) {
        *error = errno;
        return nullptr;
    }
    root->path = "/";
    if (m_policy.privateChain) {
        struct stat st {};
        // Under privateChain, a root that others may change refuses every walk, and the failure is
        // reported as EACCES.
        if (::fstat(root->get(), &st) != 0 || changeableByOthers(st)) {
            *error = EACCES;
            return nullptr;
        }
    }
    if (m_policy.oneMount || m_policy.mountTop) {
        root->mount = mountOf(root->get());
        root->top = std::make_shared<const Descriptor>(::fcntl(root->get(), F_DUPFD_CLOEXEC, 0));
        root->topPath = "/";
    }
    keep(root);
    return root;
}

std::shared_ptr<const HeldFolder> PathResolver::nearestHeld(const QByteArray& path, qsizetype* from) const {
    *from = 1;
    std::shared_ptr<const HeldFolder> nearest;
    if (const auto rootHeld = m_held.constFind("/"); rootHeld != m_held.constEnd())
        nearest = *rootHeld;
    if (path == "/")
        return nearest;
    // Looking up every folder of a deep path would hash the path once per level: where fewer folders are
    // held than the path has, each held folder is tried as the start of the path instead.
    if (m_held.size() < path.count('/')) {
        for (auto it = m_held.constBegin(); it != m_held.constEnd(); ++it) {
            const QByteArray& held = it.key();
            // The separator test keeps "/ab" from counting as under "/a". The longest matching
            // held path wins: for "/a/b/c" with "/a" held, from becomes 3 and the walk goes on
            // with "b/c".
            if (held != "/" && held.size() + 1 > *from && path.startsWith(held) &&
                (path.size() == held.size() || path.at(held.size()) == '/')) {
                *from = held.size() + 1;
                nearest = *it;
            }
        }
        return nearest;
    }
    QByteArray key = path;
    while (!key.isEmpty()) {
        if (const auto it = m_held.constFind(key); it != m_held.constEnd()) {
            *from = key.size() + 1;
            return *it;
        }
        // "/a/b" becomes "/a" and then empty, because lastIndexOf returns 0 there, which ends the
        // loop; the root, found above, is the fallback.
        key.truncate(key.lastIndexOf('/'));
    }
    return nearest;
}

void PathResolver::keep(const std::shared_ptr<const HeldFolder>& folder) {
    // When full, every held folder is dropped at once. Folders already handed out stay open
    // through their shared pointers until their holders release them.
    if (m_held.size() >= m_mostHeld)
        m_held.clear();
    m_held.insert(folder->path, folder);
}

}  // namespace common
