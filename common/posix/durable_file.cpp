/*
 * Makes files durable on POSIX. flushToDisk fsyncs a single path. publishUnderNewName moves a
 * finished temporary file to its final name without replacing an existing file, then fsyncs the
 * containing folder so that the new name also reaches disk. Failures come back as system error
 * text, and a name already in use comes back as NameTaken.
 */
#include "common/durable_file.h"

#include "common/posix/system_failure.h"

#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace common {

namespace {

QString flushPath(const QByteArray& path, int flags) {
    const int fd = ::open(path.constData(), flags | O_CLOEXEC);
    if (fd < 0)
        return systemText(errno);
    const int result = ::fsync(fd);
    // errno is saved before close so that close cannot change the error reported.
    const int error = errno;
    ::close(fd);
    return result == 0 ? QString() : systemText(error);
}

// Renames only when the new name is free; hard-linking serves file systems without that rename.
int renameWithoutReplacing(const QByteArray& from, const QByteArray& to) {
    if (::renameat2(AT_FDCWD, from.constData(), AT_FDCWD, to.constData(), RENAME_NOREPLACE) == 0)
        return 0;
    // EINVAL or ENOSYS means renameat2 or its flag is unsupported. Any other error, EEXIST
    // included, is returned as it stands.
    if (errno != EINVAL && errno != ENOSYS)
        return errno;
    // link also fails with EEXIST on an existing target, so the fallback never replaces a file
    // either.
    if (::link(from.constData(), to.constData()) != 0)
        return errno;
    ::unlink(from.constData());
    return 0;
}

}  // namespace

QString flushToDisk(const QString& hostPath) { return flushPath(QFile::encodeName(hostPath), O_RDONLY); }

PublishResult publishUnderNewName(const QString& tempHostPath, const QString& finalHostPath, QString* error) {
    const int result = renameWithoutReplacing(QFile::encodeName(tempHostPath), QFile::encodeName(finalHostPath));
    if (result == EEXIST)
        return PublishResult::NameTaken;
    if (result != 0) {
        *error = systemText(result);
        return PublishResult::Failed;
    }
    // The rename only changes the folder, so the folder is the one flushed.
    const QString folderError = flushPath(QFile::encodeName(QFileInfo(finalHostPath).path()), O_RDONLY | O_DIRECTORY);
    if (!folderError.isEmpty()) {
        *error = folderError;
        return PublishResult::Failed;
    }
    return PublishResult::Done;
}

}  // namespace common
