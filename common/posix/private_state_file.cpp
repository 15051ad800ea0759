/*
 * Writes a whole file into a private folder so that readers see either the old bytes or the new
 * ones. The folder is opened through openPrivateFolder, and the bytes go to a hidden 0600 file
 * named after the target. That file is synced, closed and renamed over the target, replacing any
 * file of that name. stateFolder gives the per-program folder under the XDG state base.
 */
#include "common/private_state_file.h"

#include "common/posix/descriptor.h"
#include "common/posix/hidden_file.h"
#include "common/posix/private_folder.h"
#include "common/posix/system_failure.h"
#include "common/xdg_base_folder.h"

#include <QDir>
#include <QFile>

#include <fcntl.h>
#include <unistd.h>

namespace common {

namespace {

QString failure(const QString& what, const QString& path, int error) {
    return QStringLiteral("%1 %2: %3").arg(what, path, systemText(error));
}

}  // namespace

QString stateFolder(const QString& program) {
    return QDir::cleanPath(xdgBaseFolder("XDG_STATE_HOME", QStringLiteral(".local/state"))) + QLatin1Char('/') + program;
}

QString writePrivateStateFile(const QString& folder, const QString& name, const QByteArray& bytes) {
    const PrivateFolder opened = openPrivateFolder(folder);
    if (!opened.refusal.isEmpty())
        return QStringLiteral("%1 is not a private folder of this user: %2").arg(folder, opened.refusal);
    if (opened.error != 0)
        return failure(QStringLiteral("cannot open the folder"), folder, opened.error);
    const Descriptor& dir = opened.folder;

    const QByteArray target = QFile::encodeName(name);
    QByteArray temporary;
    // The temporary is made in the held folder itself, so the rename stays within one file system.
    Descriptor file = createHiddenFile(dir.get(), '.' + target + '.', QByteArray(), O_WRONLY, 0600, &temporary);
    if (file.get() < 0)
        return failure(QStringLiteral("cannot write"), folder + QLatin1Char('/') + name, errno);
    if (!writeAll(file.get(), bytes) || ::fsync(file.get()) != 0 || !file.close() ||
        ::renameat(dir.get(), temporary.constData(), dir.get(), target.constData()) != 0) {
        // errno is taken before unlinkat, which may overwrite it.
        const int error = errno;
        ::unlinkat(dir.get(), temporary.constData(), 0);
        return failure(QStringLiteral("cannot write"), folder + QLatin1Char('/') + name, error);
    }
    return QString();
}

}  // namespace common
