#include "common/posix/hive_registry.h"

#include "common/posix/descriptor.h"
#include "common/posix/system_failure.h"
#include "common/registry_hive.h"
#include "common/xdg_base_folder.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QThread>

#include <algorithm>
#include <cerrno>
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

// Opens and locks "<hive>.lock". In a folder nobody may write to, the lock file may be missing or
// read-only; the hive can then only be read, so reading without the lock is safe. The name is never
// followed as a link, nor opened as anything but a plain file (a FIFO would stall the open), and a lock
// file we may write must be ours: another user who keeps the folder must not make us create or lock a
// file elsewhere.
std::unique_ptr<Descriptor> acquireLock(const QString& hivePath) {
    const QString lockName = hivePath + QStringLiteral(".lock");
    const QByteArray lockPath = QFile::encodeName(lockName);
    constexpr int kFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    bool writable = true;
    int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | kFlags, 0600);
    if (fd < 0 && errno != ELOOP) {
        writable = false;
        fd = ::open(lockPath.constData(), O_RDONLY | kFlags);
    }
    auto lock = std::make_unique<Descriptor>(fd);
    struct stat st {};
    if ((fd < 0 && errno == ELOOP) || (fd >= 0 && (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
                                                   (writable && st.st_uid != ::geteuid()))))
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

// A free name beside the hive for a damaged one kept for the user.
QString asidePath(const QString& hivePath) {
    const QString stem = hivePath + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = stem;
    for (int n = 2; QFile::exists(target); ++n)
        target = stem + QStringLiteral("-%1").arg(n);
    return target;
}

// Moves a damaged hive out of the way so it is kept for the user and never overwritten.
QString moveAside(const QString& hivePath, QString* reason) {
    const QString target = asidePath(hivePath);
    if (::rename(QFile::encodeName(hivePath).constData(), QFile::encodeName(target).constData()) != 0) {
        *reason = systemText(errno);
        return QString();
    }
    return target;
}

// A hive as read, with the bytes it was read from (none for a hive not yet written).
struct LoadedHive {
    RegistryHive hive;
    std::optional<QByteArray> bytes;
};

LoadedHive loadHive(const QString& hivePath, const QString& root) {
    QFile file(hivePath);
    if (!file.exists())
        return LoadedHive{RegistryHive(root), std::nullopt};
    if (!file.open(QIODevice::ReadOnly))
        throw RegistryError(QStringLiteral("Cannot read the registry file %1").arg(hivePath), file.errorString());
    // Read one byte past the bound, so a file that grows meanwhile is still caught.
    const QByteArray bytes = file.read(kLargestHive + 1);
    if (file.error() != QFileDevice::NoError)
        throw RegistryError(QStringLiteral("Cannot read the registry file %1").arg(hivePath), file.errorString());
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
            return LoadedHive{RegistryHive::parse(text, root), bytes};
        } catch (const HiveFormatError& error) {
            problem = QStringLiteral("line %1: %2").arg(error.line()).arg(error.reason());
        }
    }
    QString reason;
    const QString keptAs = moveAside(hivePath, &reason);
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

// A process killed while saving leaves its temporary file ("<hive>.XXXXXX") beside the hive. With the lock
// held no other writer is at work, so each such file is a leftover. Only our own regular files of exactly
// that name form go, never a link or anything else a name happens to match.
void removeLeftoverTemporaries(const QString& hivePath) {
    const QFileInfo hive(hivePath);
    const Descriptor folder(::open(QFile::encodeName(hive.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (folder.get() < 0)
        return;
    const QString prefix = hive.fileName() + QLatin1Char('.');
    const QStringList names = QDir(hive.absolutePath())
                                  .entryList({prefix + QStringLiteral("??????")},
                                             QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QString& name : names) {
        const QString tail = name.mid(prefix.size());
        if (!std::all_of(tail.begin(), tail.end(), [](QChar c) { return c.unicode() < 128 && c.isLetterOrNumber(); }))
            continue;
        const QByteArray encoded = QFile::encodeName(name);
        struct stat st {};
        if (::fstatat(folder.get(), encoded.constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
            st.st_uid == ::geteuid())
            ::unlinkat(folder.get(), encoded.constData(), 0);
    }
}

// Writes the whole text beside the hive, flushes it to the disk and renames it over the hive,
// so a reader sees the old file or the new one, never a part. Returns the system's reason on failure.
QString writeAtomically(const QString& hivePath, const QByteArray& data) {
    removeLeftoverTemporaries(hivePath);
    QByteArray temp = QFile::encodeName(hivePath + QStringLiteral(".XXXXXX"));
    Descriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return systemText(errno);
    auto failWith = [&](int error) {
        ::unlink(temp.constData());
        return systemText(error);
    };
    if (const int error = writeAndSync(fd.get(), data))
        return failWith(error);
    if (!fd.close())
        return failWith(errno);
    if (::rename(temp.constData(), QFile::encodeName(hivePath).constData()) != 0)
        return failWith(errno);
    // The rename itself reaches the disk with the folder's entry.
    const QByteArray folder = QFile::encodeName(QFileInfo(hivePath).absolutePath());
    Descriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
    return QString();
}

// Writes a new file that must not exist yet; the system's reason on failure, and nothing left behind.
QString writeNewFile(const QString& path, const QByteArray& data) {
    const QByteArray name = QFile::encodeName(path);
    Descriptor fd(::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600));
    if (fd.get() < 0)
        return systemText(errno);
    int error = writeAndSync(fd.get(), data);
    if (!fd.close() && error == 0)
        error = errno;
    if (error == 0)
        return QString();
    ::unlink(name.constData());
    return systemText(error);
}

class HiveSession final : public RegistrySession {
public:
    HiveSession(QString hivePath, std::unique_ptr<Descriptor> lock, LoadedHive loaded)
        : m_hivePath(std::move(hivePath)),
          m_lock(std::move(lock)),
          m_hive(std::move(loaded.hive)),
          m_readBytes(std::move(loaded.bytes)) {}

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
        const QString reason = writeAtomically(m_hivePath, m_hive.serialise().toUtf8());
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
        const QString target = asidePath(m_hivePath);
        const QString reason = writeNewFile(target, *m_readBytes);
        if (!reason.isEmpty())
            throw RegistryError(QStringLiteral("The registry file %1 could not be kept as %2; it was left unchanged")
                                    .arg(m_hivePath, target),
                                reason);
        return target;
    }

private:
    void requireValidKey(const QString& key) const {
        if (!RegistryHive::isValidKeyPath(key))
            throw RegistryError(QStringLiteral("Failed to create key %1").arg(key),
                                QStringLiteral("a key path holds no line break and no more than %1 levels")
                                    .arg(RegistryHive::kMaxDepth));
    }

    QString m_hivePath;
    std::unique_ptr<Descriptor> m_lock;
    RegistryHive m_hive;
    std::optional<QByteArray> m_readBytes;  // the file as this session read it
    QStringList m_createdKeys;   // in the caller's spelling, for the error text
    QStringList m_changedNames;  // written or deleted values, likewise
    bool m_dirty = false;
};

}  // namespace

HiveRegistry::HiveRegistry(QString configDir) : m_configDir(std::move(configDir)) {}

QString HiveRegistry::defaultConfigDir() {
    return xdgBaseFolder("XDG_CONFIG_HOME", QStringLiteral(".config"));
}

QString HiveRegistry::hivePath(RegistryRoot root) const {
    return m_configDir + QStringLiteral("/winreg/") + rootName(root) + QStringLiteral(".reg");
}

std::unique_ptr<RegistrySession> HiveRegistry::open(RegistryRoot root) {
    const QString path = hivePath(root);
    // A folder that cannot be made shows up later as a failed commit with the program's own text.
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto lock = acquireLock(path);
    return std::make_unique<HiveSession>(path, std::move(lock), loadHive(path, rootName(root)));
}

}  // namespace common
