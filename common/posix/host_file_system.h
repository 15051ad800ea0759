#pragma once

#include "common/drive_map.h"
#include "common/file_system.h"
#include "common/windows_path.h"

namespace common {

// The file system of this machine seen through a drive map: openat/getdents64 listings, fstatat.
class HostFileSystem final : public FileSystem {
public:
    explicit HostFileSystem(DriveMap driveMap);

    const DriveMap& driveMap() const { return m_driveMap; }

    DriveType driveType(const QString& root) const override;
    std::optional<QString> hostPath(const QString& windowsPath) const override;
    bool exists(const QString& windowsPath) const override;
    bool fileExists(const QString& windowsPath) const override;
    bool folderExists(const QString& windowsPath) const override;
    std::unique_ptr<FolderListing> openFolder(const QString& windowsPath) const override;
    std::optional<QString> windowsPath(const QString& hostPath) const override;
    SearchRoot openSearchRoot(const QString& windowsPath) const override;

private:
    // The Windows form of a host folder through the drive map, the drive of preferredRoot first; nullopt
    // when no drive holds it or a name in it has no Windows form.
    std::optional<QString> windowsPathOf(const QByteArray& hostFolder, const WindowsPath& preferred) const;

    DriveMap m_driveMap;
};

}  // namespace common
