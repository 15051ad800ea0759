#include "common/posix/hive_file_registry.h"

#include "common/posix/descriptor.h"
#include "common/posix/held_path.h"
#include "common/posix/hidden_file.h"
#include "common/posix/system_failure.h"
#include "common/hive_document.h"
#include "common/xdg_base_folder.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QThread>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace common {

namespace {

// How long open() waits for another session of the same hive before giving up.
constexpr qint64 kLockTimeoutMs = 30000;

// Settings are a few kilobytes; a file far beyond that is no settings file of ours, and parsing it whole
// would take minutes and all the memory there is.
constexpr qint64 kLargestHive = qint64(64) << 20;

QString rootName(RegistryRoot root) {
    return root == RegistryRoot::CurrentUser ? QStringLiteral("HKEY_CURRENT_USER")
                                             : QStringLiteral("HKEY_LOCAL_MACHINE");
}

// Opens and locks "<hive>.lock" in the held winreg folder. In a folder nobody may write to, the lock file
// may be missing or read-only; the hive can then only be read, so reading without the lock is safe. The
// name is never followed as a link, nor opened as anything but a plain file (a FIFO would stall the open),
// and a lock file we may write must be ours.
std::unique_ptr<Descriptor> acquireLock(int folder, const QString& hivePath) {
    const QString lockName = hivePath + QStringLiteral(".lock");
    const QByteArray lockFile = QFile::encodeName(QFileInfo(lockName).fileName());
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    bool writable = true;
    int fd = folder < 0 ? -1 : ::openat(folder, lockFile.constData(), O_RDWR | O_CREAT | kFlags, 0600);
    if (folder >= 0 && fd < 0 && errno != ELOOP) {
        writable = false;
        fd = ::openat(folder, lockFile.constData(), O_RDONLY | kFlags);
    }
    auto lock = std::make_unique<Descriptor>(fd);
    struct stat st {};
    if (folder >= 0 && ((fd < 0 && errno == ELOOP) ||
                        (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
                                     (writable && st.st_uid != ::geteuid())))))
        throw RegistryError(
            QStringLiteral("The registry lock file %1 is not a plain file of this user; remove it and try again")
                .arg(lockName));
    if (fd < 0)
        return lock;
    QElapsedTimer waited;
    waited.start();
    int pause = 1;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            throw RegistryError(QStringLiteral("Cannot lock the registry file %1").arg(hivePath), systemText(errno));
        if (waited.elapsed() > kLockTimeoutMs)
            throw RegistryError(
                QStringLiteral("The registry file %1 is in use by another program; try again later").arg(hivePath));
        QThread::msleep(pause);
        pause = qMin(pause * 2, 20);
    }
    return lock;
}

QString decode(const QByteArray& bytes, bool* ok) {
    // regedit writes UTF-16 with a byte order mark; ours is UTF-8.
    const bool utf16 = bytes.startsWith("\xFF\xFE");
    QStringDecoder decoder(utf16 ? QStringConverter::Utf16LE : QStringConverter::Utf8);
    QString text = decoder.decode(bytes);
    *ok = !decoder.hasError();
    return text;
}

// The hive's name inside the winreg folder.
QByteArray fileNameOf(const QString& path) { return QFile::encodeName(QFileInfo(path).fileName()); }

bool nameTaken(int folder, const QString& path) {
    struct stat st {};
    return ::fstatat(folder, fileNameOf(path).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

// A free name beside the hive for a damaged one kept for the user.
QString asidePath(int folder, const QString& hivePath) {
    const QString stem = hivePath + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = stem;
    for (int n = 2; nameTaken(folder, target); ++n)
        target = stem + QStringLiteral("-%1").arg(n);
    return target;
}

// Moves a damaged hive out of the way so it is kept for the user and never overwritten.
QString moveAside(int folder, const QString& hivePath, QString* reason) {
    const QString target = asidePath(folder, hivePath);
    if (::renameat2(folder, fileNameOf(hivePath).constData(), folder, fileNameOf(target).constData(),
                    RENAME_NOREPLACE) != 0) {
        *reason = systemText(errno);
        return QString();
    }
    return target;
}

// A hive as read, with the bytes it was read from (none for a hive not yet written).
struct LoadedHive {
    HiveDocument hive;
    std::optional<QByteArray> bytes;
};

// A hive or winreg folder someone else may have written; open() turns it into a refused session.
class HiveRefused : public RegistryError {
public:
    using RegistryError::RegistryError;
};

// Settings steer what is deleted and what is installed: a hive that is a link, or that another user owns
// or may write, is never read.
void refuseForeignHive(const QString& hivePath, const char* why) {
    throw HiveRefused(QStringLiteral("The registry file %1 is not used: %2. The settings in it are ignored and "
                                     "nothing is written there")
                          .arg(hivePath, QString::fromLatin1(why)));
}

// A hive that is a link, not a plain file, another user's or writable by others is refused.
void refuseForeignHive(const struct stat& st, const QString& hivePath) {
    if (S_ISLNK(st.st_mode))
        refuseForeignHive(hivePath, "it is a symbolic link");
    if (!S_ISREG(st.st_mode))
        refuseForeignHive(hivePath, "it is not a plain file");
    if (st.st_uid != ::geteuid())
        refuseForeignHive(hivePath, "it belongs to another user");
    if (st.st_mode & (S_IWGRP | S_IWOTH))
        refuseForeignHive(hivePath, "other users may write to it");
}

// The hive's owner and mode, refused as loadHive refuses them; looked at before the lock is made, so that
// a refused hive leaves nothing behind in its folder.
void refuseForeignHive(int folder, const QString& hivePath) {
    struct stat st {};
    if (folder < 0 || ::fstatat(folder, fileNameOf(hivePath).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return;
    refuseForeignHive(st, hivePath);
}

LoadedHive loadHive(int folder, const QString& hivePath, const QString& root) {
    if (folder < 0)
        return LoadedHive{HiveDocument(root), std::nullopt};
    Descriptor fd(::openat(folder, fileNameOf(hivePath).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (fd.get() < 0 && errno == ENOENT)
        return LoadedHive{HiveDocument(root), std::nullopt};
    if (fd.get() < 0 && errno == ELOOP)
        refuseForeignHive(hivePath, "it is a symbolic link");
    struct stat st {};
    if (fd.get() < 0 || ::fstat(fd.get(), &st) != 0)
        throw RegistryError(QStringLiteral("Cannot read the registry file %1").arg(hivePath), systemText(errno));
    refuseForeignHive(st, hivePath);
    QFile file;
    if (!file.open(fd.get(), QIODevice::ReadOnly))
        throw RegistryError(QStringLiteral("Cannot read the registry file %1").arg(hivePath), file.errorString());
    ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
    // Up to one byte past the bound, so a file that grows meanwhile is still caught; in pieces, as asking
    // for the whole bound at once would take that much memory for every hive read.
    QByteArray bytes;
    bytes.reserve(qsizetype(std::min<qint64>(st.st_size, kLargestHive) + 1));
    while (bytes.size() <= kLargestHive) {
        const QByteArray piece = file.read(std::min<qint64>(qint64(1) << 20, kLargestHive + 1 - bytes.size()));
        if (file.error() != QFileDevice::NoError)
            throw RegistryError(QStringLiteral("Cannot read the registry file %1").arg(hivePath), file.errorString());
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    file.close();

    QString problem;
    bool decoded = false;
    const QString text = bytes.size() > kLargestHive ? QString() : decode(bytes, &decoded);
    if (bytes.size() > kLargestHive) {
        problem = QStringLiteral("it is larger than %1 MiB").arg(kLargestHive >> 20);
    } else if (!decoded) {
        problem = QStringLiteral("it is not valid text");
    } else {
        try {
            return LoadedHive{HiveDocument::parse(text, root), bytes};
        } catch (const HiveFormatError& error) {
            problem = QStringLiteral("line %1: %2").arg(error.line()).arg(error.reason());
        }
    }
    QString reason;
    const QString keptAs = moveAside(folder, hivePath, &reason);
    if (keptAs.isEmpty())
        throw RegistryError(QStringLiteral("The registry file %1 is damaged (%2) and could not be moved aside; "
                                           "it was left unchanged")
                                .arg(hivePath, problem),
                            reason);
    throw RegistryError(QStringLiteral("The registry file %1 is damaged (%2). It was kept as %3 and the settings "
                                       "start afresh")
                            .arg(hivePath, problem, keptAs));
}

// Writes all of data and flushes it to the disk; the errno of the failing call, or 0.
int writeAndSync(int fd, const QByteArray& data) {
    if (!writeAll(fd, data))
        return errno;
    return ::fsync(fd) == 0 ? 0 : errno;
}

// The temporary name of a hive being saved: "<hive>." and six letters or digits.
bool isTemporaryOf(const QByteArray& hive, const char* name) {
    const QByteArray candidate(name);
    if (candidate.size() != hive.size() + 7 || !candidate.startsWith(hive + '.'))
        return false;
    const QByteArray tail = candidate.right(6);
    return std::all_of(tail.begin(), tail.end(), [](char c) { return std::isalnum(uchar(c)) && uchar(c) < 128; });
}

// A process killed while saving leaves its temporary file ("<hive>.XXXXXX") beside the hive. With the lock
// held no other writer is at work, so each such file is a leftover. Only our own regular files of exactly
// that name form go, never a link or anything else a name happens to match.
void removeLeftoverTemporaries(int folder, const QString& hivePath) {
    const int listFd = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listFd < 0)
        return;
    DIR* listing = ::fdopendir(listFd);
    if (!listing) {
        ::close(listFd);
        return;
    }
    const QByteArray hive = fileNameOf(hivePath);
    while (const dirent* entry = ::readdir(listing)) {
        struct stat st {};
        if (isTemporaryOf(hive, entry->d_name) && ::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 &&
            S_ISREG(st.st_mode) && st.st_uid == ::geteuid())
            ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(listing);
}

// Writes the whole text beside the hive, flushes it to the disk and renames it over the hive,
// so a reader sees the old file or the new one, never a part. Returns the system's reason on failure.
QString writeAtomically(int folder, const QString& hivePath, const QByteArray& data) {
    removeLeftoverTemporaries(folder, hivePath);
    const QByteArray hive = fileNameOf(hivePath);
    QByteArray temp;
    Descriptor fd;
    for (int attempt = 0; attempt < 100 && fd.get() < 0; ++attempt) {
        temp = hive + '.' + freshNamePart().rightJustified(6, '0').right(6);
        fd = Descriptor(::openat(folder, temp.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (fd.get() < 0 && errno != EEXIST)
            break;
    }
    if (fd.get() < 0)
        return systemText(errno);
    auto failWith = [&](int error) {
        ::unlinkat(folder, temp.constData(), 0);
        return systemText(error);
    };
    if (const int error = writeAndSync(fd.get(), data))
        return failWith(error);
    if (!fd.close())
        return failWith(errno);
    if (::renameat(folder, temp.constData(), folder, hive.constData()) != 0)
        return failWith(errno);
    // The rename itself reaches the disk with the folder's entry.
    ::fsync(folder);
    return QString();
}

// Writes a new file that must not exist yet; the system's reason on failure, and nothing left behind.
QString writeNewFile(int folder, const QString& path, const QByteArray& data) {
    const QByteArray name = fileNameOf(path);
    Descriptor fd(::openat(folder, name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        return systemText(errno);
    int error = writeAndSync(fd.get(), data);
    if (!fd.close() && error == 0)
        error = errno;
    if (error == 0)
        return QString();
    ::unlinkat(folder, name.constData(), 0);
    return systemText(error);
}

class HiveSession final : public RegistrySession {
public:
    // folder: the winreg folder held, or -1 with the reason (folderError) when it could not be reached.
    HiveSession(QString hivePath, std::shared_ptr<Descriptor> folder, int folderError,
                std::unique_ptr<Descriptor> lock, LoadedHive loaded)
        : m_hivePath(std::move(hivePath)),
          m_folder(std::move(folder)),
          m_folderError(folderError),
          m_lock(std::move(lock)),
          m_hive(std::move(loaded.hive)),
          m_readBytes(std::move(loaded.bytes)) {}

    // A refused hive: an empty one that is never written, without a folder or a lock.
    HiveSession(QString hivePath, const QString& root, QString refusal)
        : m_hivePath(std::move(hivePath)),
          m_folder(std::make_shared<Descriptor>()),
          m_lock(std::make_unique<Descriptor>()),
          m_hive(root),
          m_refusal(std::move(refusal)) {}

    bool keyExists(const QString& key) const override { return m_hive.keyExists(key); }

    std::optional<QString> readText(const QString& key, const QString& name) const override {
        const HiveValue* value = m_hive.value(key, name);
        if (!value)
            return std::nullopt;
        std::optional<QString> text = value->text();
        if (!text)
            throw RegistryError(QStringLiteral("Invalid data type for '%1'").arg(name));
        return text;
    }

    qsizetype valueCount(const QString& key) const override { return m_hive.valueCount(key); }

    void createKey(const QString& key) override {
        requireValidKey(key);
        if (m_hive.createKey(key)) {
            m_createdKeys.append(key);
            m_dirty = true;
        }
    }

    void writeText(const QString& key, const QString& name, const QString& value) override {
        requireValidKey(key);
        if (!m_hive.keyExists(key))
            m_createdKeys.append(key);
        m_hive.setText(key, name, value);
        m_changedNames.append(name);
        m_dirty = true;
    }

    bool deleteValue(const QString& key, const QString& name) override {
        if (!m_hive.deleteValue(key, name))
            return false;
        m_changedNames.append(name);
        m_dirty = true;
        return true;
    }

    void commit() override {
        if (!m_dirty)
            return;
        if (!m_refusal.isEmpty())
            throw RegistryError(m_refusal);
        const QString reason = m_folder->get() < 0 ? systemText(m_folderError)
                                                   : writeAtomically(m_folder->get(), m_hivePath,
                                                                     m_hive.serialise().toUtf8());
        if (!reason.isEmpty()) {
            const QString detail = QStringLiteral("%1: %2").arg(m_hivePath, reason);
            if (!m_createdKeys.isEmpty())
                throw RegistryError(QStringLiteral("Failed to create key %1").arg(m_createdKeys.first()), detail);
            throw RegistryError(QStringLiteral("Failed to set data for '%1'").arg(m_changedNames.value(0)), detail);
        }
        m_createdKeys.clear();
        m_changedNames.clear();
        m_dirty = false;
    }

    QString keepCopy() override {
        if (!m_readBytes)
            return QString();
        const QString target = asidePath(m_folder->get(), m_hivePath);
        const QString reason = writeNewFile(m_folder->get(), target, *m_readBytes);
        if (!reason.isEmpty())
            throw RegistryError(QStringLiteral("The registry file %1 could not be kept as %2; it was left unchanged")
                                    .arg(m_hivePath, target),
                                reason);
        return target;
    }

    QString refusal() const override { return m_refusal; }

private:
    void requireValidKey(const QString& key) const {
        if (!HiveDocument::isValidKeyPath(key))
            throw RegistryError(QStringLiteral("Failed to create key %1").arg(key),
                                QStringLiteral("a key path holds no line break and no more than %1 levels")
                                    .arg(HiveDocument::kMaxDepth));
    }

    QString m_hivePath;
    std::shared_ptr<Descriptor> m_folder;
    int m_folderError = 0;
    std::unique_ptr<Descriptor> m_lock;
    HiveDocument m_hive;
    std::optional<QByteArray> m_readBytes;  // the file as this session read it
    QStringList m_createdKeys;   // in the caller's spelling, for the error text
    QStringList m_changedNames;  // written or deleted values, likewise
    bool m_dirty = false;
    QString m_refusal;
};

}  // namespace

HiveFileRegistry::HiveFileRegistry(QString configDir) : m_configDir(std::move(configDir)) {}

QString HiveFileRegistry::defaultConfigDir() {
    return xdgBaseFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

QString HiveFileRegistry::hivePath(RegistryRoot root) const {
    return m_configDir + QStringLiteral("/winreg/") + rootName(root) + QStringLiteral(".reg");
}

std::unique_ptr<RegistrySession> HiveFileRegistry::open(RegistryRoot root) {
    const QString path = hivePath(root);
    // The winreg folder is made 0700 when missing. One that is a link, belongs to another user or may be
    // written by others, or that lies below a folder another user may change, steers nothing: its hives
    // are never read and nothing is written there. A folder that cannot be made shows up later as a failed
    // commit with the program's own text.
    WalkPolicy policy;
    policy.links = LinkRule::OwnerRule;
    policy.followLast = false;
    policy.createMode = 0700;
    policy.privateChain = true;
    policy.ownFolder = true;
    PathResolver resolver(policy, 1);
    const QString folderPath = QFileInfo(path).absolutePath();
    const HeldPath held = resolver.folder(QFile::encodeName(folderPath));
    // Only a folder that is not there and cannot be made leaves the session without one.
    if (!held && held.failure == WalkFailure::System && !held.missing)
        throw RegistryError(QStringLiteral("Cannot read the registry file %1").arg(path), systemText(held.error));
    if (!held && held.failure != WalkFailure::System)
        return std::make_unique<HiveSession>(
            path, rootName(root),
            QStringLiteral("The registry folder %1 is not used: %2. The settings in it are ignored and nothing is "
                           "written there")
                .arg(folderPath, held.reason()));
    auto folder = std::make_shared<Descriptor>(held ? ::fcntl(held.folder->get(), F_DUPFD_CLOEXEC, 0) : -1);
    const int folderError = held ? 0 : held.error;
    try {
        refuseForeignHive(folder->get(), path);
        auto lock = acquireLock(folder->get(), path);
        LoadedHive loaded = loadHive(folder->get(), path, rootName(root));
        return std::make_unique<HiveSession>(path, std::move(folder), folderError, std::move(lock),
                                             std::move(loaded));
    } catch (const HiveRefused& refused) {
        return std::make_unique<HiveSession>(path, rootName(root), refused.text());
    }
}

}  // namespace common
