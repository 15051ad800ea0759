#pragma once

#include "common/shell.h"

#include <functional>
#include <optional>

namespace common {

// The shell on Linux. Delete unlinks; recycle follows the freedesktop.org Trash through GIO, which also
// serves files on other mounts from their own .Trash folders.
//
// Before a file leaves, its folder is opened component by component from "/" without following any
// link, and the name is checked inside that folder: still a regular file, not a link, the same device
// and inode as when found. A folder swapped for a link after the search cannot redirect the removal.
class PosixShell final : public Shell {
public:
    // Turns a Windows-form path into the host path; nullopt when its drive is not mapped.
    using Resolver = std::function<std::optional<QString>(const QString& windowsPath)>;

    explicit PosixShell(Resolver resolver);

    QList<ShellFailure> deleteFiles(const QList<ShellFile>& files) override;
    QList<ShellFailure> recycleFiles(const QList<ShellFile>& files) override;

private:
    template <typename Remove>
    QList<ShellFailure> each(const QList<ShellFile>& files, Remove remove);

    Resolver m_resolver;
};

}  // namespace common
