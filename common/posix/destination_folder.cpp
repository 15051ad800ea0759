/*
 * Writes restored files into a destination folder held open by a descriptor. open resolves the
 * host path with PathResolver under the owner link rule and keeps its own duplicate of the folder
 * descriptor. subfolder and entry work relative to that descriptor, and createPart starts a
 * PartFile in the folder. A PartFile is written and then committed under its final name with its
 * modification time set. Destroying it closes the file and removes a hidden-named file that was
 * never committed.
 */
#include "common/destination_folder.h"

#include "common/posix/descriptor.h"
#include "common/posix/held_path.h"
#include "common/posix/hidden_file.h"
#include "common/posix/system_failure.h"

#include <QFile>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace common {

namespace {

constexpr int kFolderFlags = O_RDONLY | O_DIRECTORY | O_CLOEXEC;

constexpr char kHiddenPrefix[] = ".scrubline-restore-";

}  // namespace

DestinationFolder::~DestinationFolder() {
    if (m_fd >= 0)
        ::close(m_fd);
}

std::unique_ptr<DestinationFolder> DestinationFolder::open(const QString& hostPath, QString* error, bool create) {
    WalkPolicy policy;
    policy.links = LinkRule::OwnerRule;
    // Missing folders are made only when create is set, with 0777 as the mode handed to the
    // resolver.
    policy.createMode = create ? 0777 : 0;
    PathResolver resolver(policy, 1);
    const HeldPath held = resolver.folder(QFile::encodeName(hostPath));
    if (!held) {
        // Each kind of walk failure gets its own text; any other failure falls back to the held
        // path's own reason.
        const QString reason = held.failure == WalkFailure::ForeignLink
                                   ? QStringLiteral("a link that belongs to another user; it is not followed")
                               : held.failure == WalkFailure::System    ? systemText(held.error)
                               : held.failure == WalkFailure::NotFolder ? systemText(ENOTDIR)
                                                                        : held.reason();
        // Takes the last component of where the walk stopped, so "/srv/a/b" gives "b". An empty
        // component or "." leaves the reason without a name.
        const QByteArray name = held.stoppedAt.mid(held.stoppedAt.lastIndexOf('/') + 1);
        *error = name.isEmpty() || name == "." ? reason : QString::fromLocal8Bit(name) + QStringLiteral(": ") + reason;
        return nullptr;
    }
    // The descriptor belongs to held, so a close-on-exec duplicate is taken to keep the folder
    // open once held is gone.
    const int fd = ::fcntl(held.folder->get(), F_DUPFD_CLOEXEC, 0);
    if (fd < 0) {
        *error = systemText(errno);
        return nullptr;
    }
    return std::unique_ptr<DestinationFolder>(new DestinationFolder(fd));
}

std::unique_ptr<DestinationFolder> DestinationFolder::subfolder(const QString& name, QString* error) const {
    const QByteArray encoded = QFile::encodeName(name);
    // EEXIST is accepted so that an existing folder is reused; the open below checks that it
    // really is a folder.
    if (::mkdirat(m_fd, encoded.constData(), 0777) != 0 && errno != EEXIST) {
        *error = systemText(errno);
        return nullptr;
    }
    // With O_NOFOLLOW and O_DIRECTORY, a link fails with ELOOP and a file fails with ENOTDIR; both
    // map to the message below.
    const int fd = ::openat(m_fd, encoded.constData(), kFolderFlags | O_NOFOLLOW);
    if (fd < 0) {
        *error = errno == ELOOP || errno == ENOTDIR ? QStringLiteral("a file or link stands in the folder's place")
                                                    : systemText(errno);
        return nullptr;
    }
    return std::unique_ptr<DestinationFolder>(new DestinationFolder(fd));
}

DestinationFolder::Entry DestinationFolder::entry(const QString& name) const {
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW describes a link itself, which then counts as Other.
    if (::fstatat(m_fd, QFile::encodeName(name).constData(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return errno == ENOENT ? Entry{} : Entry{Kind::Unknown, 0, systemText(errno)};
    // Only the whole seconds of the modification time are kept.
    return {S_ISREG(st.st_mode) ? Kind::File : Kind::Other, qint64(st.st_mtim.tv_sec), {}};
}

// syncfs flushes the whole file system that holds this folder.
QString DestinationFolder::flushFileSystem() const { return ::syncfs(m_fd) == 0 ? QString() : systemText(errno); }

std::unique_ptr<PartFile> DestinationFolder::createPart(QString* error, int permissions) const {
    // Only the permission bits are kept: 04755 becomes 0755.
    const mode_t mode = mode_t(permissions) & 0777;
    // Unnamed until complete, so a process killed while writing leaves nothing behind. Naming it goes
    // through /proc, without which the file is written under a hidden name instead.
    static const bool canNameUnnamed = ::access("/proc/self/fd", X_OK) == 0;
    if (canNameUnnamed) {
        // O_TMPFILE makes a file in this folder that has no name.
        const int fd = ::openat(m_fd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (fd >= 0)
            return std::unique_ptr<PartFile>(new PartFile(m_fd, fd, QByteArray()));
        // These errors mean this file system or kernel cannot make unnamed files, so a hidden name
        // is used instead. Any other error is a failure.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) {
            *error = systemText(errno);
            return nullptr;
        }
    }
    QByteArray name;
    // Makes a file under the hidden prefix; its name comes back in name for the later rename and
    // for cleanup.
    Descriptor file = createHiddenFile(m_fd, kHiddenPrefix, QByteArray(), O_WRONLY, mode, &name);
    if (file.get() < 0) {
        *error = systemText(errno);
        return nullptr;
    }
    // The descriptor is released to PartFile, which closes it.
    return std::unique_ptr<PartFile>(new PartFile(m_fd, file.release(), name));
}

PartFile::~PartFile() {
    ::close(m_fd);
    if (!m_committed && !m_name.isEmpty())
        ::unlinkat(m_folderFd, m_name.constData(), 0);
}

bool PartFile::write(const char* data, qint64 size, QString* error) {
    // fromRawData wraps the caller's buffer without copying it.
    if (writeAll(m_fd, QByteArray::fromRawData(data, qsizetype(size))))
        return true;
    *error = systemText(errno);
    return false;
}

PartFile::Commit PartFile::commit(const QString& name, qint64 modifiedSeconds, bool replace, QString* error) {
    // UTIME_OMIT leaves the access time as it is. The modification time is set to modifiedSeconds
    // with zero nanoseconds.
    const struct timespec times[2] = {{0, UTIME_OMIT}, {time_t(modifiedSeconds), 0}};
    // The contents are synced only when replacing, so an existing file is never swapped for data
    // not yet on disk.
    if (::futimens(m_fd, times) != 0 || (replace && ::fsync(m_fd) != 0)) {
        *error = systemText(errno);
        return Commit::Failed;
    }
    const QByteArray target = QFile::encodeName(name);
    // An unnamed file that takes a free name is linked straight to the target, and the link fails
    // with EEXIST when the name is taken.
    if (m_name.isEmpty() && !replace)
        return linkUnnamed(target, error);
    // An unnamed file replacing another takes a hidden name first, as no link replaces a file.
    if (m_name.isEmpty()) {
        // Hidden names under the prefix are tried through linkTo. An empty result means no name
        // could be linked.
        m_name = takeFreshName(kHiddenPrefix, QByteArray(), [this](const QByteArray& candidate) { return linkTo(candidate); });
        if (m_name.isEmpty()) {
            *error = systemText(errno);
            return Commit::Failed;
        }
    }
    int result = 0;
    if (replace) {
        result = ::renameat(m_folderFd, m_name.constData(), m_folderFd, target.constData());
    } else {
        // RENAME_NOREPLACE fails with EEXIST rather than overwrite an existing target.
        result = ::renameat2(m_folderFd, m_name.constData(), m_folderFd, target.constData(), RENAME_NOREPLACE);
        if (result != 0 && (errno == EINVAL || errno == ENOSYS)) {
            // When that rename is unsupported, a hard link also refuses an existing target; the
            // old name is removed only after the link succeeds.
            result = ::linkat(m_folderFd, m_name.constData(), m_folderFd, target.constData(), 0);
            if (result == 0)
                ::unlinkat(m_folderFd, m_name.constData(), 0);
        }
    }
    if (result != 0) {
        // A taken name is reported as NameTaken rather than as an error text.
        if (errno == EEXIST)
            return Commit::NameTaken;
        *error = systemText(errno);
        return Commit::Failed;
    }
    m_committed = true;
    return Commit::Done;
}

PartFile::Commit PartFile::linkUnnamed(const QByteArray& target, QString* error) {
    if (linkTo(target)) {
        // The file now carries the target name, and m_committed stops the destructor from
        // unlinking it.
        m_name = target;
        m_committed = true;
        return Commit::Done;
    }
    if (errno == EEXIST)
        return Commit::NameTaken;
    *error = systemText(errno);
    return Commit::Failed;
}

bool PartFile::linkTo(const QByteArray& name) const {
    // The /proc entry stands for the open file. With AT_SYMLINK_FOLLOW, linkat links that file
    // itself, which is how an unnamed O_TMPFILE file gets a name.
    const QByteArray self = "/proc/self/fd/" + QByteArray::number(m_fd);
    return ::linkat(AT_FDCWD, self.constData(), m_folderFd, name.constData(), AT_SYMLINK_FOLLOW) == 0;
}

}  // namespace common
