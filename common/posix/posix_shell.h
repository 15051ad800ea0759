#pragma once

#include "common/posix/freedesktop_trash.h"
#include "common/shell.h"

#include <functional>
#include <optional>

namespace common {

// The shell on Linux. Delete unlinks; recycle moves the file into the freedesktop.org Trash of its mount.
//
// Before a file leaves, its folder is reached without following any link (a start folder from "/", a folder
// below one from the folder above it), and the name is checked inside that folder: still a regular file,
// not a link, the same device and inode as when found. The file then leaves that folder held open (unlinkat,
// or renameat into the Trash), so a folder swapped for a link after the search cannot redirect the removal.
class PosixShell final : public Shell {
public:
    // Turns a start folder's Windows form into its host path; nullopt when its drive is not mapped.
    using Resolver = std::function<std::optional<QString>(const QString& windowsFolder)>;

    // dataHome: the folder whose Trash takes the files of its own mount; empty for $XDG_DATA_HOME (or
    // ~/.local/share) as it is at each call.
    explicit PosixShell(Resolver resolver, QByteArray dataHome = QByteArray());

    QList<ShellFailure> deleteFiles(const QList<ShellFile>& files) override;
    QList<ShellFailure> recycleFiles(const QList<ShellFile>& files) override;

private:
    template <typename Remove>
    QList<ShellFailure> each(const QList<ShellFile>& files, Remove remove, bool findMountTop);

    Resolver m_resolver;
    QByteArray m_dataHome;
};

}  // namespace common
