#include "common/private_state_file.h"

#include "common/posix/descriptor.h"
#include "common/posix/private_folder.h"
#include "common/posix/system_failure.h"

#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <fcntl.h>
#include <unistd.h>

namespace common {

namespace {

QString failure(const QString& what, const QString& path, int error) {
    return QStringLiteral("%1 %2: %3").arg(what, path, systemText(error));
}

}  // namespace

QString stateFolder(const QString& program) {
    QString base = qEnvironmentVariable("XDG_STATE_HOME");
    // The base directory specification ignores a relative path.
    if (base.isEmpty() || !QDir::isAbsolutePath(base))
        base = QDir::homePath() + QStringLiteral("/.local/state");
    return QDir::cleanPath(base) + QLatin1Char('/') + program;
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
    Descriptor file;
    for (int attempt = 0; attempt < 100 && file.get() < 0; ++attempt) {
        temporary = '.' + target + '.' + QByteArray::number(QRandomGenerator::global()->generate(), 16);
        file = Descriptor(::openat(dir.get(), temporary.constData(),
                                   O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
        if (file.get() < 0 && errno != EEXIST)
            break;
    }
    if (file.get() < 0)
        return failure(QStringLiteral("cannot write"), folder + QLatin1Char('/') + name, errno);
    if (!writeAll(file.get(), bytes) || ::fsync(file.get()) != 0 || !file.close() ||
        ::renameat(dir.get(), temporary.constData(), dir.get(), target.constData()) != 0) {
        const int error = errno;
        ::unlinkat(dir.get(), temporary.constData(), 0);
        return failure(QStringLiteral("cannot write"), folder + QLatin1Char('/') + name, error);
    }
    return QString();
}

}  // namespace common
