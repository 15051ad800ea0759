/*
 * Opens and holds folders that only this user may write, then works inside one through its
 * descriptor alone. holdPrivateFolder and openPrivateFolder walk a path with PathResolver under
 * privateFolderPolicy, differing only in the LinkRule they allow. HeldPrivateFolder keeps its own
 * duplicate of the held descriptor, so the walk's HeldPath can go while files are still made,
 * tested, published and removed by name relative to that descriptor. Publishing gives a hidden
 * file its final name without replacing one that exists, then syncs the folder.
 */
#include "common/private_folder.h"
#include "common/posix/private_folder.h"

#include "common/posix/descriptor.h"
#include "common/posix/hidden_file.h"
#include "common/posix/system_failure.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

constexpr mode_t kPrivate = 0700;

}  // namespace

WalkPolicy privateFolderPolicy(LinkRule links) {
    WalkPolicy policy;
    policy.links = links;
    policy.followLast = false;
    policy.createMode = kPrivate;
    policy.privateChain = true;
    policy.ownFolder = true;
    return policy;
}

HeldPath holdPrivateFolder(const QString& hostPath) {
    // One path is walked, so the resolver gets a start budget of 1; cleanPath first folds "." and
    // ".." so the walk sees a plain chain.
    PathResolver resolver(privateFolderPolicy(LinkRule::Never), 1);
    return resolver.folder(QFile::encodeName(QDir::cleanPath(hostPath)));
}

QString preparePrivateFolder(const QString& hostPath) { return holdPrivateFolder(hostPath).reason(); }

// refusal must point to a string; it is written only when nullptr is returned.
std::unique_ptr<HeldPrivateFolder> HeldPrivateFolder::open(const QString& hostPath, QString* refusal) {
    const HeldPath held = holdPrivateFolder(hostPath);
    if (!held) {
        *refusal = held.reason();
        return nullptr;
    }
    // A close-on-exec duplicate, so the object owns a descriptor that outlives held.
    const int fd = ::fcntl(held.folder->get(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        *refusal = systemText(errno);
        return nullptr;
    }
    return std::unique_ptr<HeldPrivateFolder>(new HeldPrivateFolder(fd, QDir::cleanPath(hostPath)));
}

HeldPrivateFolder::~HeldPrivateFolder() { ::close(m_fd); }

std::unique_ptr<QFile> HeldPrivateFolder::createFile(const QString& prefix, const QString& suffix, QString* name,
                                                     QString* error) const {
    QByteArray taken;
    Descriptor fd =
        createHiddenFile(m_fd, QFile::encodeName(prefix), QFile::encodeName(suffix), O_RDWR, 0600, &taken);
    if (fd.get() < 0) {
        *error = systemText(errno);
        return nullptr;
    }
    auto file = std::make_unique<QFile>();
    // AutoCloseHandle makes the QFile close the descriptor; when the open fails, the new name is
    // unlinked so no empty hidden file stays behind.
    if (!file->open(fd.get(), QIODevice::ReadWrite, QFileDevice::AutoCloseHandle)) {
        *error = file->errorString();
        ::unlinkat(m_fd, taken.constData(), 0);
        return nullptr;
    }
    // Ownership passes to the QFile only after its open succeeded.
    fd.release();
    *name = QFile::decodeName(taken);
    return file;
}

bool HeldPrivateFolder::exists(const QString& name) const {
    struct stat st {};
    // Any failure but ENOENT, such as EACCES, counts as present, and a link is judged by itself,
    // not by its target, so a name is called free only when the system says it is missing.
    return ::fstatat(m_fd, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) == 0 || errno != ENOENT;
}

PublishResult HeldPrivateFolder::publish(const QString& name, const QString& finalName, QString* error) const {
    const QByteArray from = QFile::encodeName(name);
    const QByteArray to = QFile::encodeName(finalName);
    int result = 0;
    // RENAME_NOREPLACE fails with EEXIST when finalName exists, and linkat fails the same way, so
    // neither path overwrites a file; both give NameTaken with no error text.
    if (::renameat2(m_fd, from.constData(), m_fd, to.constData(), RENAME_NOREPLACE) != 0) {
        result = errno;
        // Hard-linking serves file systems without that rename.
        if (result == EINVAL || result == ENOSYS) {
            result = ::linkat(m_fd, from.constData(), m_fd, to.constData(), 0) == 0 ? 0 : errno;
            if (result == 0)
                ::unlinkat(m_fd, from.constData(), 0);
        }
    }
    if (result == EEXIST)
        return PublishResult::NameTaken;
    // The folder is synced so the new name lasts through a crash; a taken name skips this.
    if (result == 0 && ::fsync(m_fd) != 0)
        result = errno;
    if (result != 0) {
        *error = systemText(result);
        return PublishResult::Failed;
    }
    return PublishResult::Done;
}

void HeldPrivateFolder::remove(const QString& name) const {
    ::unlinkat(m_fd, QFile::encodeName(name).constData(), 0);
}

QString flushFileToDisk(const QFile& file) {
    return ::fsync(file.handle()) == 0 ? QString() : systemText(errno);
}

QString resolvedPath(const QString& hostPath) {
    QString existing = QDir::cleanPath(hostPath);
    QString rest;
    // Walks up to the nearest part that exists: /home/u/a/b with only /home/u present gives rest
    // "/a/b", then the canonical form of /home/u plus rest. Truncating to at least 1 keeps "/" as
    // the last candidate.
    while (!QFileInfo::exists(existing) && existing.size() > 1) {
        const qsizetype slash = existing.lastIndexOf(QLatin1Char('/'));
        rest.prepend(existing.mid(slash));
        existing.truncate(std::max<qsizetype>(slash, 1));
    }
    const QString canonical = QFileInfo(existing).canonicalFilePath();
    if (canonical.isEmpty())
        return hostPath;
    // When only "/" exists, rest already starts with "/", so it stands alone instead of giving
    // "//a".
    return canonical == QLatin1String("/") ? (rest.isEmpty() ? canonical : rest) : canonical + rest;
}

PrivateFolder openPrivateFolder(const QString& path) {
    PrivateFolder result;
    // A relative path is taken from the current folder, and the root is refused before any walk.
    const QString absolute = QDir::isAbsolutePath(path) ? path : QDir::currentPath() + QLatin1Char('/') + path;
    if (QDir::cleanPath(absolute) == QLatin1String("/")) {
        result.refusal = QStringLiteral("it is the root folder");
        return result;
    }
    PathResolver resolver(privateFolderPolicy(LinkRule::OwnerRule), 1);
    HeldPath held = resolver.folder(QFile::encodeName(absolute));
    switch (held.failure) {
    case WalkFailure::None:
        result.folder = Descriptor(::fcntl(held.folder->get(), F_DUPFD_CLOEXEC, 0));
        if (result.folder.get() < 0)
            result.error = errno;
        break;
    case WalkFailure::ForeignLink:
        result.refusal = QStringLiteral("a link on its way belongs to another user");
        break;
    case WalkFailure::Link:
        result.refusal = QStringLiteral("it is a link");
        break;
    case WalkFailure::NotFolder:
        // atLast tells that the failing part was the folder itself; otherwise the walk's own
        // reason is passed on.
        result.refusal = held.atLast ? QStringLiteral("it is no folder") : held.reason();
        break;
    case WalkFailure::OpenToOthers:
        result.refusal = QStringLiteral("group or others may write to it");
        break;
    case WalkFailure::System:
        result.error = held.error;
        break;
    default:
        result.refusal = held.reason();
        break;
    }
    return result;
}

}  // namespace common
