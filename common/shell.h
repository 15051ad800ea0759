#pragma once

#include "common/file_identity.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <optional>

namespace common {

// One file handed to the shell: its Windows-form path and, when known, the file it was found as.
struct ShellFile {
    QString path;
    std::optional<FileIdentity> identity;  // none: any regular file under the path will do
};

enum class ShellFailureReason {
    Gone,              // nothing under the path any more
    Changed,           // the path now names another file, a link or something that is not a file
    LinkInPath,        // a folder of the path has become a symbolic link
    PermissionDenied,  // including a read-only medium
    InUse,
    NoTrash,           // no Trash can take it on its file system
    Unresolved,        // the drive or share is not mapped here
    Other,
};

// A file the shell left where it was, and why.
struct ShellFailure {
    QString path;
    ShellFailureReason reason = ShellFailureReason::Other;
    QString detail;  // the system's own words, for Other and NoTrash

    // "permission denied", "changed since found", ... with the detail when there is one.
    QString reasonText() const;
};

// The file operations of the desktop shell. Each call takes all its files at once and goes on past a
// file it cannot handle; what it returns is every file still in place, so nothing unreported stays.
class Shell {
public:
    virtual ~Shell() = default;
    // Removes regular files for good. A path that is no longer the file that was found is left alone.
    virtual QList<ShellFailure> deleteFiles(const QList<ShellFile>& files) = 0;
    // Moves regular files to the Trash, with the same check first.
    virtual QList<ShellFailure> recycleFiles(const QList<ShellFile>& files) = 0;
};

}  // namespace common
