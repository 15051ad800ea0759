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

// Trash folders are the user's alone: made 0700 when missing; when there, no link, ours, open to nobody else.
WalkPolicy trashFolderPolicy() {
    WalkPolicy policy;
    policy.createMode = kPrivate;
    policy.ownFolder = true;
    return policy;
}

// The folder `name` inside `parent` by the Trash's rule; the failure names the folder by its path.
std::variant<Descriptor, ShellFailure> trashFolder(int parent, const QByteArray& name, const QByteArray& path) {
    WalkFailure failure = WalkFailure::None;
    int error = 0;
    Descriptor folder = openHeldChild(parent, name, trashFolderPolicy(), &failure, &error);
    if (failure == WalkFailure::System)
        return cannotUse(path, error);
    if (failure != WalkFailure::None) {
        HeldPath why;
        why.failure = failure;
        why.atLast = true;
        // A folder someone else made under our name, or a link, would let them read what we throw away.
        return noTrash(QStringLiteral("cannot use %1: %2").arg(QFile::decodeName(path), why.reason()));
    }
    return folder;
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

}  // namespace

// The files/ and info/ folders of one Trash, held open.
struct TrashFolders {
    Descriptor files;
    Descriptor info;
    QByteArray infoPathBase;  // the info keeps paths relative to this folder; empty: absolute paths
};

namespace {

std::variant<TrashFolders, ShellFailure> openTrashFolders(int trash, const QByteArray& trashPath,
                                                          const QByteArray& infoPathBase) {
    TrashFolders folders;
    folders.infoPathBase = infoPathBase;
    auto files = trashFolder(trash, "files", trashPath + "/files");
    if (auto* failure = std::get_if<ShellFailure>(&files))
        return *failure;
    auto info = trashFolder(trash, "info", trashPath + "/info");
    if (auto* failure = std::get_if<ShellFailure>(&info))
        return *failure;
    folders.files = std::move(std::get<Descriptor>(files));
    folders.info = std::move(std::get<Descriptor>(info));
    return folders;
}

std::variant<TrashFolders, ShellFailure> topdirTrash(const TrashSource& source) {
    const QByteArray top = source.mountTopPath == "/" ? QByteArray() : source.mountTopPath;
    if (source.mountTop < 0 || isSystemMount(source.mountTopPath))
        return noTrash(QStringLiteral("no Trash is kept on the system file system at %1")
                           .arg(QFile::decodeName(source.mountTopPath)));
    const QByteArray uid = QByteArray::number(::geteuid());

    // $topdir/.Trash/$uid, when .Trash is a sticky folder and no link; else the user's own .Trash-$uid.
    const Descriptor shared(::openat(source.mountTop, ".Trash", O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    struct stat st {};
    if (shared.get() >= 0 && ::fstat(shared.get(), &st) == 0 && (st.st_mode & S_ISVTX)) {
        auto mine = trashFolder(shared.get(), uid, top + "/.Trash/" + uid);
        if (auto* folder = std::get_if<Descriptor>(&mine)) {
            auto folders = openTrashFolders(folder->get(), top + "/.Trash/" + uid, source.mountTopPath);
            if (std::holds_alternative<TrashFolders>(folders))
                return folders;
        }
    }
    const QByteArray ownName = ".Trash-" + uid;
    auto own = trashFolder(source.mountTop, ownName, top + '/' + ownName);
    if (auto* failure = std::get_if<ShellFailure>(&own))
        return *failure;
    return openTrashFolders(std::get<Descriptor>(own).get(), top + '/' + ownName, source.mountTopPath);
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

// The home Trash: the data folder reached from "/" as the archive folder is (no folder on the way that
// another user may change, links only by the owner rule), and Trash, files and info in it ours and no
// links. It is looked up once per object and held.
struct FreedesktopTrash::Home {
    quint64 mount = 0;   // of the data folder, or of its nearest folder while it is missing; 0: none found
    bool missing = false;
    std::optional<ShellFailure> refused;
    std::shared_ptr<TrashFolders> folders;
};

FreedesktopTrash::~FreedesktopTrash() = default;

namespace {

WalkPolicy dataHomePolicy(mode_t createMode) {
    WalkPolicy policy;
    policy.links = LinkRule::OwnerRule;
    policy.createMode = createMode;
    policy.privateChain = true;
    return policy;
}

}  // namespace

void FreedesktopTrash::lookAtHome() {
    m_home = std::make_unique<Home>();
    // Where the data folder lies, from a walk that only learns its mount: a refused one still keeps the
    // files of its own mount out of every other Trash.
    WalkPolicy where;
    where.links = LinkRule::OwnerRule;
    PathResolver finder(where, 1);
    QByteArray existing = m_dataHome;
    HeldPath found = finder.folder(existing);
    m_home->missing = !found && found.failure == WalkFailure::System && found.error == ENOENT;
    while (!found && found.failure == WalkFailure::System && found.error == ENOENT && existing.size() > 1) {
        existing.truncate(std::max<qsizetype>(existing.lastIndexOf('/'), 1));
        found = finder.folder(existing);
    }
    // Without a data folder to be found, every file goes to the Trash at the top of its mount.
    if (found)
        m_home->mount = mountOf(found.folder->get());
}

std::optional<ShellFailure> FreedesktopTrash::openHome() {
    PathResolver resolver(dataHomePolicy(m_home->missing ? kPrivate : 0), 1);
    const HeldPath dataHome = resolver.folder(m_dataHome);
    if (!dataHome) {
        return noTrash(QStringLiteral("cannot use the Trash in %1: %2")
                           .arg(QFile::decodeName(m_dataHome), dataHome.reason()));
    }
    auto trash = trashFolder(dataHome.folder->get(), "Trash", m_dataHome + "/Trash");
    if (auto* failure = std::get_if<ShellFailure>(&trash))
        return *failure;
    auto folders = openTrashFolders(std::get<Descriptor>(trash).get(), m_dataHome + "/Trash", QByteArray());
    if (auto* failure = std::get_if<ShellFailure>(&folders))
        return *failure;
    m_home->folders = std::make_shared<TrashFolders>(std::move(std::get<TrashFolders>(folders)));
    return std::nullopt;
}

std::optional<ShellFailure> FreedesktopTrash::moveToTrash(const TrashSource& source) {
    if (!m_home)
        lookAtHome();
    std::shared_ptr<TrashFolders> held;
    const quint64 mount = mountOf(source.folder);
    if (m_home->mount != 0 && m_home->mount == mount) {
        if (!m_home->folders)
            m_home->refused = openHome();
        if (m_home->refused)
            return m_home->refused;
        held = m_home->folders;
    } else if (const auto it = m_topdir.constFind(mount); it != m_topdir.constEnd()) {
        held = *it;
    } else {
        auto trash = topdirTrash(source);
        if (auto* failure = std::get_if<ShellFailure>(&trash))
            return *failure;
        held = std::make_shared<TrashFolders>(std::move(std::get<TrashFolders>(trash)));
        m_topdir.insert(mount, held);
    }
    const TrashFolders& folders = *held;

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
