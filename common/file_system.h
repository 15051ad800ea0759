#pragma once

#include "common/drive_type.h"
#include "common/folder_listing.h"

#include <QString>
#include <memory>
#include <optional>

namespace common {

// A folder a search starts from.
struct SearchRoot {
    std::unique_ptr<FolderListing> listing;  // null when it cannot be searched
    // The folder in Windows form as it was reached: where links led to it, the place they lead to.
    QString windowsPath;
    SearchGap gap = SearchGap::None;  // why it cannot be searched, where that misses something
};

// Files and drives reached by Windows-form paths: "C:\Temp\a.tmp", "\\server\share\dir", and drive-less
// "\Temp", which is taken on drive C:. Both "\" and "/" separate; "." and ".." are resolved by text, as
// Windows does. Each component is looked up exactly, then case-insensitively (a-z).
class FileSystem {
public:
    virtual ~FileSystem() = default;

    // The drive type of "X:\", "X:" or "\\server\share\". A mapped letter has its mapped type even while
    // its host folder is missing (a removable drive without its medium); a share whose host folder is
    // missing cannot be reached and has no root folder (type 1), as an unmapped letter.
    virtual DriveType driveType(const QString& root) const = 0;
    // The host path the Windows path names: existing components in their real letter case, the rest as
    // written. nullopt when the drive or share is not mapped or the path has no root.
    virtual std::optional<QString> hostPath(const QString& windowsPath) const = 0;
    // A file or folder exists under that path (symbolic links followed).
    virtual bool exists(const QString& windowsPath) const = 0;
    virtual bool fileExists(const QString& windowsPath) const = 0;
    virtual bool folderExists(const QString& windowsPath) const = 0;
    // The listing of the folder; null when it does not exist or cannot be listed. The listing and the
    // subfolders opened from it stay on the file system of this folder.
    virtual std::unique_ptr<FolderListing> openFolder(const QString& windowsPath) const = 0;
    // The Windows form of a host path a user chose, through the drive whose host folder holds it most
    // closely; nullopt when no drive holds it or a name has no Windows form.
    virtual std::optional<QString> windowsPath(const QString& hostPath) const = 0;
    // The same for the folder a search starts from. Links that lead to it are followed once, by the open
    // itself (so the kernel's rules for links in shared folders hold), and the folder is then named by
    // where it is; nothing below it is ever reached through a link.
    virtual SearchRoot openSearchRoot(const QString& windowsPath) const = 0;
};

}  // namespace common
