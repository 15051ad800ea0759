#include "common/posix/hive_registry.h"

#include "common/registry_hive.h"

#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QThread>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace common {

namespace {

// How long open() waits for another session of the same hive before giving up.
constexpr qint64 kLockTimeoutMs = 30000;

QString rootName(RegistryRoot root) {
    return root == RegistryRoot::CurrentUser ? QStringLiteral("HKEY_CURRENT_USER")
                                             : QStringLiteral("HKEY_LOCAL_MACHINE");
}

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

class FileDescriptor {
public:
    explicit FileDescriptor(int fd = -1) : m_fd(fd) {}
    ~FileDescriptor() {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    int get() const { return m_fd; }
    // Closes now so that a failing close (delayed write error) is seen.
    bool close() {
        const int fd = std::exchange(m_fd, -1);
        return fd < 0 || ::close(fd) == 0;
    }

private:
    int m_fd;
};

// Opens and locks "<hive>.lock". In a folder nobody may write to, the lock file may be missing or
// read-only; the hive can then only be read, so reading without the lock is safe.
std::unique_ptr<FileDescriptor> acquireLock(const QString& hivePath) {
    const QByteArray lockPath = QFile::encodeName(hivePath + QStringLiteral(".lock"));
    int fd = ::open(lockPath.constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        fd = ::open(lockPath.constData(), O_RDONLY | O_CLOEXEC);
    auto lock = std::make_unique<FileDescriptor>(fd);
    if (fd < 0)
        return lock;
    QElapsedTimer waited;
    waited.start();
    int pause = 1;
    while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        if (errno != EWOULDBLOCK && errno != EINTR)
            throw RegistryError(QStringLiteral("Cannot lock the registry file %1").arg(hivePath), systemReason(errno));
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

// Moves a damaged hive out of the way so it is kept for the user and never overwritten.
QString moveAside(const QString& hivePath, QString* reason) {
    const QString stem = hivePath + QStringLiteral(".damaged-") +
                         QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-HHmmss"));
    QString target = stem;
    for (int n = 2; QFile::exists(target); ++n)
        target = stem + QStringLiteral("-%1").arg(n);
    if (::rename(QFile::encodeName(hivePath).constData(), QFile::encodeName(target).constData()) != 0) {
        *reason = systemReason(errno);
        return QString();
    }
    return target;
}

RegistryHive loadHive(const QString& hivePath, const QString& root) {
    QFile file(hivePath);
    if (!file.exists())
        return RegistryHive(root);
    if (!file.open(QIODevice::ReadOnly))
        throw RegistryError(QStringLiteral("Cannot read the registry file %1").arg(hivePath), file.errorString());
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        throw RegistryError(QStringLiteral("Cannot read the registry file %1").arg(hivePath), file.errorString());
    file.close();

    QString problem;
    bool decoded = false;
    const QString text = decode(bytes, &decoded);
    if (!decoded) {
        problem = QStringLiteral("it is not valid text");
    } else {
        try {
            return RegistryHive::parse(text, root);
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

// Writes the whole text beside the hive, flushes it to the disk and renames it over the hive,
// so a reader sees the old file or the new one, never a part. Returns the system's reason on failure.
QString writeAtomically(const QString& hivePath, const QByteArray& data) {
    QByteArray temp = QFile::encodeName(hivePath + QStringLiteral(".XXXXXX"));
    FileDescriptor fd(::mkostemp(temp.data(), O_CLOEXEC));
    if (fd.get() < 0)
        return systemReason(errno);
    auto failWith = [&](int error) {
        ::unlink(temp.constData());
        return systemReason(error);
    };
    qsizetype written = 0;
    while (written < data.size()) {
        const ssize_t n = ::write(fd.get(), data.constData() + written, size_t(data.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return failWith(errno);
        written += n;
    }
    if (::fsync(fd.get()) != 0 || !fd.close())
        return failWith(errno);
    if (::rename(temp.constData(), QFile::encodeName(hivePath).constData()) != 0)
        return failWith(errno);
    // The rename itself reaches the disk with the folder's entry.
    const QByteArray folder = QFile::encodeName(QFileInfo(hivePath).absolutePath());
    FileDescriptor dir(::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (dir.get() >= 0)
        ::fsync(dir.get());
    return QString();
}

class HiveSession final : public RegistrySession {
public:
    HiveSession(QString hivePath, std::unique_ptr<FileDescriptor> lock, RegistryHive hive)
        : m_hivePath(std::move(hivePath)), m_lock(std::move(lock)), m_hive(std::move(hive)) {}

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

private:
    void requireValidKey(const QString& key) const {
        if (!RegistryHive::isValidKeyPath(key))
            throw RegistryError(QStringLiteral("Failed to create key %1").arg(key),
                                QStringLiteral("a key name cannot hold a line break"));
    }

    QString m_hivePath;
    std::unique_ptr<FileDescriptor> m_lock;
    RegistryHive m_hive;
    QStringList m_createdKeys;   // in the caller's spelling, for the error text
    QStringList m_changedNames;  // written or deleted values, likewise
    bool m_dirty = false;
};

}  // namespace

HiveRegistry::HiveRegistry(QString configDir) : m_configDir(std::move(configDir)) {}

QString HiveRegistry::defaultConfigDir() {
    const QString xdg = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return xdg;
    return QDir::homePath() + QStringLiteral("/.config");
}

QString HiveRegistry::hivePath(RegistryRoot root) const {
    return m_configDir + QStringLiteral("/winreg/") + rootName(root) + QStringLiteral(".reg");
}

std::unique_ptr<RegistrySession> HiveRegistry::open(RegistryRoot root) {
    const QString path = hivePath(root);
    // A folder that cannot be made shows up later as a failed commit with the program's own text.
    QDir().mkpath(QFileInfo(path).absolutePath());
    auto lock = acquireLock(path);
    RegistryHive hive = loadHive(path, rootName(root));
    return std::make_unique<HiveSession>(path, std::move(lock), std::move(hive));
}

}  // namespace common
