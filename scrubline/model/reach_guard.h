#pragma once

#include "common/drive_map.h"
#include "scrubline/model/cleanup_entry.h"

#include <QString>
#include <optional>

namespace scrubline {

// The shape of rule that destroys data, caught when a rule is made: the action Delete with no age
// condition over the root of the drive that holds the system ("C:\" when C: is "/"), a system folder
// (/usr, /etc, /boot, /var/lib, /bin, /sbin, /lib*) or a folder inside one, or the home folder itself. A
// folder above a system folder or the home folder counts when its subfolders are searched. A folder
// without a drive is tried on every drive it is searched on. Names compare as the lookup matches them,
// a to z in either case. Stored entries and runs are not checked: this guards the moment of saving.
class ReachGuard {
public:
    ReachGuard(common::DriveMap drives, QString homeFolder);

    // What to tell the user before the entry is stored ("This entry deletes every *.tmp on the whole disk
    // at once, without the Trash."); nullopt when the entry does not reach too far.
    std::optional<QString> warning(const CleanupEntry& entry) const;
    // The warning as the question a window asks.
    static QString question(const QString& warning) { return warning + QStringLiteral(" Continue?"); }

private:
    QStringList hostFolders(const QString& path) const;
    std::optional<QString> reach(const QString& hostFolder, bool subfolders) const;

    common::DriveMap m_drives;
    QString m_home;
};

}  // namespace scrubline
