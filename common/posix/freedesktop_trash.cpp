#include "common/posix/freedesktop_trash.h"

#include "common/posix/descriptor.h"
#include "common/posix/system_failure.h"

#include <QDateTime>
#include <QFile>

#include <gio/gunixmounts.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <variant>

namespace common {
namespace {

const QByteArray kInfoSuffix = QByteArrayLiteral(".trashinfo");

// Per-user folders of the Trash are the user's alone.
constexpr mode_t kPrivate = 0700;

// Enough for every name a folder may hold twice over; past it something else is wrong.
constexpr int kMostNameTries = 100000;

ShellFailure noTrash(const QString& detail) { return ShellFailure{QString(), ShellFailureReason::NoTrash, detail}; }

ShellFailure cannotUse(const QByteArray& folder, int error) {
    return noTrash(QStringLiteral("cannot use %1: %2")
                       .arg(QFile::decodeName(folder), systemText(error)));
}

Descriptor openFolderAt(int parent, const char* name) {
    return Descriptor(::openat(parent, name, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
}

// The folder `name` inside `parent`, never through a link, made when missing. errno tells a failure.
Descriptor openOrMakeFolder(int parent, const char* name) {
    Descriptor folder = openFolderAt(parent, name);
    if (folder.get() >= 0 || errno != ENOENT)
        return folder;
    if (::mkdirat(parent, name, kPrivate) != 0 && errno != EEXIST)
        return Descriptor();
    return openFolderAt(parent, name);
}

// Creates the missing folders of an absolute path, as the data folder is made when first needed.
void makePath(const QByteArray& path) {
    for (qsizetype slash = path.indexOf('/', 1); slash > 0; slash = path.indexOf('/', slash + 1))
        ::mkdir(path.left(slash).constData(), kPrivate);
    ::mkdir(path.constData(), kPrivate);
}

bool ownedByUs(int folder) {
    struct stat st {};
    return ::fstat(folder, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == ::geteuid();
}

// GIO's rule: the root file system, /dev/shm, tmpfs, proc and the like keep no Trash.
bool isSystemMount(const QByteArray& mountPoint) {
    GUnixMountEntry* entry = g_unix_mount_at(mountPoint.constData(), nullptr);
    if (!entry)
        return true;
    const bool system = g_unix_mount_is_system_internal(entry);
    g_unix_mount_free(entry);
    return system;
}

// The files/ and info/ folders of one Trash, held open.
struct TrashFolders {
    Descriptor files;
    Descriptor info;
    QByteArray infoPathBase;  // the info keeps paths relative to this folder; empty: absolute paths
};

std::variant<TrashFolders, ShellFailure> openTrashFolders(const Descriptor& trash, const QByteArray& trashPath,
                                                          const QByteArray& infoPathBase) {
    TrashFolders folders;
    folders.infoPathBase = infoPathBase;
    folders.files = openOrMakeFolder(trash.get(), "files");
    if (folders.files.get() < 0)
        return cannotUse(trashPath + "/files", errno);
    folders.info = openOrMakeFolder(trash.get(), "info");
    if (folders.info.get() < 0)
        return cannotUse(trashPath + "/info", errno);
    return folders;
}

std::variant<TrashFolders, ShellFailure> topdirTrash(const TrashSource& source) {
    const QByteArray top = source.mountTopPath == "/" ? QByteArray() : source.mountTopPath;
    if (source.mountTop < 0 || isSystemMount(source.mountTopPath))
        return noTrash(QStringLiteral("no Trash is kept on the system file system at %1")
                           .arg(QFile::decodeName(source.mountTopPath)));
    const QByteArray uid = QByteArray::number(::geteuid());

    // $topdir/.Trash/$uid, when .Trash is a sticky folder and no link; else the user's own .Trash-$uid.
    const Descriptor shared = openFolderAt(source.mountTop, ".Trash");
    struct stat st {};
    if (shared.get() >= 0 && ::fstat(shared.get(), &st) == 0 && (st.st_mode & S_ISVTX)) {
        const Descriptor mine = openOrMakeFolder(shared.get(), uid.constData());
        if (mine.get() >= 0 && ownedByUs(mine.get())) {
            auto folders = openTrashFolders(mine, top + "/.Trash/" + uid, source.mountTopPath);
            if (std::holds_alternative<TrashFolders>(folders))
                return folders;
        }
    }
    const QByteArray ownName = ".Trash-" + uid;
    const Descriptor own = openOrMakeFolder(source.mountTop, ownName.constData());
    if (own.get() < 0)
        return cannotUse(top + '/' + ownName, errno);
    // A folder someone else made under our name would let them read what we throw away.
    if (!ownedByUs(own.get()))
        return noTrash(QStringLiteral("%1 belongs to another user").arg(QFile::decodeName(top + '/' + ownName)));
    return openTrashFolders(own, top + '/' + ownName, source.mountTopPath);
}

// The name in files/ for the n-th try: the file's own name, then "name.2", "name.3"..., cut short so that
// its .trashinfo name still fits, and never in the middle of a UTF-8 character.
QByteArray entryName(const QByteArray& name, int n) {
    const QByteArray suffix = n == 1 ? QByteArray() : '.' + QByteArray::number(n);
    QByteArray base = name;
    const qsizetype room = NAME_MAX - kInfoSuffix.size() - suffix.size();
    if (base.size() > room) {
        base.truncate(room);
        while (!base.isEmpty() && (uchar(base.back()) & 0xC0) == 0x80)
            base.chop(1);
        if (!base.isEmpty() && uchar(base.back()) >= 0xC0)
            base.chop(1);
    }
    return base + suffix;
}

QByteArray infoText(const QByteArray& path) {
    return "[Trash Info]\nPath=" + path.toPercentEncoding("/") + "\nDeletionDate=" +
           QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")).toLatin1() + '\n';
}

// Moves without replacing anything in files/. A file system without RENAME_NOREPLACE gets a look first,
// which is as good there: files/ is the user's alone.
int moveInto(const TrashSource& source, int files, const QByteArray& entry) {
    if (::renameat2(source.folder, source.name.constData(), files, entry.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL)
        return errno;
    struct stat st {};
    if (::fstatat(files, entry.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0)
        return EEXIST;
    if (::renameat(source.folder, source.name.constData(), files, entry.constData()) == 0)
        return 0;
    return errno;
}

}  // namespace

quint64 mountOf(int fd) {
    struct statx st {};
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_MNT_ID, &st) != 0)
        return 0;
    if (st.stx_mask & STATX_MNT_ID)
        return st.stx_mnt_id;
    return (quint64(st.stx_dev_major) << 32) | st.stx_dev_minor;
}

FreedesktopTrash::FreedesktopTrash(QByteArray dataHome) : m_dataHome(std::move(dataHome)) {}

QByteArray FreedesktopTrash::defaultDataHome() {
    const QByteArray xdg = qgetenv("XDG_DATA_HOME");
    if (xdg.startsWith('/'))
        return xdg;
    QByteArray home = qgetenv("HOME");
    // Without HOME (a service, a timer) the user's home comes from the password database, never "/".
    if (!home.startsWith('/')) {
        const passwd* user = ::getpwuid(::geteuid());
        home = user && user->pw_dir ? QByteArray(user->pw_dir) : QByteArray();
    }
    return home.isEmpty() ? QByteArray() : home + "/.local/share";
}

std::optional<ShellFailure> FreedesktopTrash::moveToTrash(const TrashSource& source) {
    // The data folder is the user's own, so a link on the way to it is theirs to keep. A missing one is made
    // only for a file of the mount it would lie on, the mount of its nearest existing folder.
    Descriptor dataHome(::open(m_dataHome.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dataHome.get() < 0 && errno == ENOENT && m_dataHome.startsWith('/')) {
        QByteArray existing = m_dataHome;
        Descriptor nearest;
        while (nearest.get() < 0 && errno == ENOENT && existing.size() > 1) {
            existing.truncate(std::max<qsizetype>(existing.lastIndexOf('/'), 1));
            nearest = Descriptor(::open(existing.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        }
        if (nearest.get() >= 0 && mountOf(nearest.get()) == mountOf(source.folder)) {
            makePath(m_dataHome);
            dataHome = Descriptor(::open(m_dataHome.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        }
    }
    std::variant<TrashFolders, ShellFailure> trash;
    if (dataHome.get() >= 0 && mountOf(dataHome.get()) == mountOf(source.folder)) {
        const Descriptor home = openOrMakeFolder(dataHome.get(), "Trash");
        if (home.get() < 0)
            return cannotUse(m_dataHome + "/Trash", errno);
        trash = openTrashFolders(home, m_dataHome + "/Trash", QByteArray());
    } else {
        trash = topdirTrash(source);
    }
    if (auto* failure = std::get_if<ShellFailure>(&trash))
        return *failure;
    const TrashFolders& folders = std::get<TrashFolders>(trash);

    QByteArray infoPath = source.hostPath;
    if (!folders.infoPathBase.isEmpty())
        infoPath = source.hostPath.mid(folders.infoPathBase == "/" ? 1 : folders.infoPathBase.size() + 1);
    const QByteArray text = infoText(infoPath);
    struct stat infoFolder {};
    if (::fstat(folders.info.get(), &infoFolder) != 0)
        return systemFailure(errno);
    int& next = m_nextNumber[QByteArray::number(quint64(infoFolder.st_dev)) + ':' +
                             QByteArray::number(quint64(infoFolder.st_ino)) + '/' + source.name];
    next = std::max(next, 1);
    for (int tries = 0; tries < kMostNameTries; ++tries) {
        const QByteArray entry = entryName(source.name, next++);
        const QByteArray infoName = entry + kInfoSuffix;
        // The exclusive create reserves the name: no other program trashing now can take it.
        Descriptor info(
            ::openat(folders.info.get(), infoName.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
        if (info.get() < 0 && errno == EEXIST)
            continue;
        if (info.get() < 0)
            return systemFailure(errno);
        int error = 0;
        if (!writeAll(info.get(), text) || !info.close())
            error = errno;
        else
            error = moveInto(source, folders.files.get(), entry);
        if (error == 0)
            return std::nullopt;
        ::unlinkat(folders.info.get(), infoName.constData(), 0);
        if (error == EEXIST)
            continue;
        if (error == EXDEV)
            return noTrash(QStringLiteral("the Trash lies on another file system"));
        return systemFailure(error);
    }
    return noTrash(QStringLiteral("the Trash holds too many files of that name"));
}

}  // namespace common
