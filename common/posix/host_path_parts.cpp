/*
 * Splits an absolute host path into the folders to open from the root and the last name, refusing
 * relative paths, ".." steps and a trailing slash.
 */
#include "common/posix/host_path_parts.h"

#include <QFile>

namespace common {

std::variant<HostPathParts, ShellFailure> splitHostPath(const QString& hostPath) {
    const QByteArray path = QFile::encodeName(hostPath);
    QList<QByteArray> parts = path.split('/');
    if (!path.startsWith('/') || parts.contains("..") || parts.last().isEmpty())
        return ShellFailure{QString(), ShellFailureReason::Unresolved, QString()};
    // Doubled slashes and "." steps name nothing, so "/a//./b" leaves folders [a] and name b.
    parts.removeAll(QByteArray());
    parts.removeAll(QByteArray("."));
    // Only a path of "." steps, such as "/.", is left with no names here.
    if (parts.isEmpty())
        return ShellFailure{QString(), ShellFailureReason::Changed, QString()};
    HostPathParts split;
    split.name = parts.takeLast();
    split.folders = std::move(parts);
    return split;
}

}  // namespace common
