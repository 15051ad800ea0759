/*
 * Builds and removes very deep folder chains using only calls relative to an open folder
 * descriptor (openat, mkdirat, unlinkat, renameat), so no call is ever handed a long path.
 * makeFolderChain walks down the chain holding one descriptor at a time. emptyFolderTree flattens
 * the tree instead of recursing: on each pass it moves the contents of every subfolder up into the
 * top folder and then removes the emptied subfolder. It repeats until the top folder is empty or a
 * pass removes nothing.
 */
#include "support/deep_tree.h"

#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace testsupport {

namespace {

// O_DIRECTORY makes opening anything other than a folder fail, and O_NOFOLLOW stops a symbolic
// link from being followed in place of a folder.
constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;

// Creates the file, or truncates an existing one to empty; returns false only when the open fails.
bool makeFile(int folder, const QByteArray& name) {
    const int fd = ::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    ::close(fd);
    return true;
}

// The names in a folder, "." and ".." left out.
std::vector<std::string> namesIn(int folder) {
    std::vector<std::string> names;
    // Reopens the folder as "." so that fdopendir owns a separate descriptor; closedir then closes
    // that one and leaves the caller's open.
    const int fd = ::openat(folder, ".", kFolderFlags);
    if (fd < 0)
        return names;
    DIR* dir = ::fdopendir(fd);
    // When fdopendir fails it does not take ownership of fd, so fd is closed here.
    if (!dir) {
        ::close(fd);
        return names;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const std::string name = entry->d_name;
        if (name != "." && name != "..")
            names.push_back(name);
    }
    ::closedir(dir);
    return names;
}

}  // namespace

// levels = 2 gives top/f/f with fileName in each of the three folders; levels = 0 only puts the
// file in top.
bool makeFolderChain(const QByteArray& top, int levels, const QByteArray& folderName, const QByteArray& fileName) {
    int at = ::open(top.constData(), kFolderFlags);
    if (at < 0)
        return false;
    bool ok = true;
    for (int level = 0; ok && level <= levels; ++level) {
        if (!fileName.isEmpty())
            ok = makeFile(at, fileName);
        if (!ok || level == levels)
            break;
        // An existing folder is accepted, so the chain can be built again over one that is already
        // there.
        if (::mkdirat(at, folderName.constData(), 0755) != 0 && errno != EEXIST) {
            ok = false;
            break;
        }
        // The parent is closed only after the child is open, because the child is opened relative
        // to it.
        const int next = ::openat(at, folderName.constData(), kFolderFlags);
        ::close(at);
        at = next;
        // If the open fails, at is -1, which ends the loop and skips the close below.
        ok = at >= 0;
    }
    if (at >= 0)
        ::close(at);
    return ok;
}

bool emptyFolderTree(const QByteArray& top) {
    const int root = ::open(top.constData(), kFolderFlags);
    if (root < 0)
        return false;
    // The counter runs across all passes, so names moved up on later passes do not collide with
    // earlier ones.
    unsigned long fresh = 0;
    for (;;) {
        const std::vector<std::string> names = namesIn(root);
        if (names.empty())
            break;
        bool progress = false;
        for (const std::string& name : names) {
            // Unlinking with no flags removes files and links; it fails on folders, which fall
            // through to be emptied.
            if (::unlinkat(root, name.c_str(), 0) == 0) {
                progress = true;
                continue;
            }
            const int sub = ::openat(root, name.c_str(), kFolderFlags);
            if (sub < 0)
                continue;
            // Each pass lifts a deep chain by one level. For top/a/b/c, the first pass moves b up
            // as .moved-0 and removes a, the second moves c up and removes .moved-0, and the third
            // removes c.
            for (const std::string& inner : namesIn(sub)) {
                char moved[32];
                std::snprintf(moved, sizeof moved, ".moved-%lu", fresh++);
                ::renameat(sub, inner.c_str(), root, moved);
            }
            ::close(sub);
            if (::unlinkat(root, name.c_str(), AT_REMOVEDIR) == 0)
                progress = true;
        }
        // A pass that removes nothing would repeat forever, so the loop stops there.
        if (!progress)
            break;
    }
    // The result comes from reading top again, not from the loop's own bookkeeping.
    const bool empty = namesIn(root).empty();
    ::close(root);
    return empty;
}

}  // namespace testsupport
