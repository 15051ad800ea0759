/*
 * Walks an absolute path from "/" one name at a time through O_PATH descriptors opened without
 * following links. The names still to visit sit in a deque; a link's target names are pushed back
 * onto its front, so the walk goes on through them, restarting from "/" when the target is
 * absolute. Each step either enters a folder, expands a link that passes the owner rule, or
 * returns a GuardedWalk that names where and why it stopped. Only the folder finally reached is
 * reopened for reading.
 */
#include "common/posix/guarded_walk.h"

#include <QList>

#include <cerrno>
#include <climits>
#include <deque>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

// Links followed on one walk at most, as the kernel allows.
constexpr int kMostLinks = 40;

// Pushes in reverse so that the path's first name ends up at the front: "a/./b" pushes "b" then
// "a", ahead of whatever was pending. Empty pieces from "//" or a leading "/" are dropped, and so
// is "."; ".." is kept and opened like any other name.
void pushFrontNames(std::deque<QByteArray>& names, const QByteArray& path) {
    const QList<QByteArray> split = path.split('/');
    for (auto name = split.crbegin(); name != split.crend(); ++name)
        if (!name->isEmpty() && *name != ".")
            names.push_front(*name);
}

GuardedWalk stopped(const QByteArray& name, bool last, int error, bool foreignLink = false) {
    GuardedWalk walk;
    walk.name = name;
    walk.last = last;
    walk.error = error;
    walk.foreignLink = foreignLink;
    return walk;
}

// The name inside folder as an O_PATH descriptor, made as a folder first when missing and asked for.
Descriptor openName(int folder, const QByteArray& name, mode_t createMode) {
    Descriptor entry(::openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    if (entry.get() < 0 && errno == ENOENT && createMode != 0) {
        // EEXIST means the folder appeared between the two calls, and the reopen below picks it
        // up; any other error returns the failed descriptor with errno still set by mkdirat.
        if (::mkdirat(folder, name.constData(), createMode) != 0 && errno != EEXIST)
            return entry;
        entry = Descriptor(::openat(folder, name.constData(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
    }
    return entry;
}

}  // namespace

GuardedWalk walkGuarded(const QByteArray& absolutePath, mode_t createMode, bool followLast) {
    if (!absolutePath.startsWith('/'))
        return stopped(absolutePath, true, EINVAL);
    std::deque<QByteArray> names;
    pushFrontNames(names, absolutePath);
    Descriptor current(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (current.get() < 0)
        return stopped("/", names.empty(), errno);
    int links = 0;
    while (!names.empty()) {
        const QByteArray name = names.front();
        names.pop_front();
        const bool last = names.empty();
        Descriptor entry = openName(current.get(), name, createMode);
        struct stat status {};
        if (entry.get() < 0 || ::fstat(entry.get(), &status) != 0)
            return stopped(name, last, errno);
        if (S_ISLNK(status.st_mode)) {
            if (last && !followLast)
                return stopped(name, last, ELOOP);
            struct stat holder {};
            if (::fstat(current.get(), &holder) != 0)
                return stopped(name, last, errno);
            if (status.st_uid != ::geteuid() && status.st_uid != 0 && status.st_uid != holder.st_uid)
                return stopped(name, last, ELOOP, true);
            char target[PATH_MAX];
            const ssize_t length = ::readlinkat(entry.get(), "", target, sizeof target);
            // A target of PATH_MAX bytes or more may have been cut short, so it is refused as
            // ELOOP, as is an empty one; errno is used only when readlinkat itself failed.
            if (++links > kMostLinks || length <= 0 || length >= ssize_t(sizeof target))
                return stopped(name, last, length < 0 ? errno : ELOOP);
            const QByteArray text(target, qsizetype(length));
            if (text.startsWith('/')) {
                current = Descriptor(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
                if (current.get() < 0)
                    return stopped(name, last, errno);
            }
            pushFrontNames(names, text);
            continue;
        }
        if (!S_ISDIR(status.st_mode))
            return stopped(name, last, ENOTDIR);
        current = std::move(entry);
    }
    GuardedWalk walk;
    walk.folder = Descriptor(::openat(current.get(), ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (walk.folder.get() < 0)
        return stopped(".", true, errno);
    walk.last = true;
    return walk;
}

}  // namespace common
