#pragma once

#include "common/drive_type.h"

#include <QHash>
#include <QIcon>
#include <QMimeDatabase>
#include <QString>
#include <functional>

namespace scrubline {

// The desktop icon theme's icon for a file type, found from the name alone (the window never
// touches the disk). Icons are shared per extension.
class FileIconProvider {
public:
    FileIconProvider();

    QIcon fileIcon(const QString& fileName) const;
    QIcon folderIcon() const;
    // The icon of an entry's location: the drive's kind for a drive root ("D:\\"), the network's for a
    // share, else a folder. Drive types come from the function set here; without one every root is a folder.
    QIcon locationIcon(const QString& location) const;
    void setDriveTypes(std::function<common::DriveType(const QString& root)> driveType);

private:
    QMimeDatabase m_mimes;
    mutable QHash<QString, QIcon> m_bySuffix;
    QIcon m_folder;
    std::function<common::DriveType(const QString&)> m_driveType;
    mutable QHash<QString, QIcon> m_byLocation;
};

}  // namespace scrubline
