#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace common {
class DriveMap;
}

namespace scrubline {

class TFileScan;

// Where the archives live and how they are named. The folder is the user's data folder
// ($XDG_DATA_HOME/scrubline/Archive), shown and searched in its Windows form through the drive map.
class ArchiveStore {
public:
    // windowsFolder ends with "\"; it names hostFolder through the drive map.
    ArchiveStore(QString hostFolder, QString windowsFolder);

    // $XDG_DATA_HOME/scrubline/Archive (default ~/.local/share/scrubline/Archive), the data folder's
    // links resolved.
    static QString defaultHostFolder();
    // The store in that folder, named through the drive map (its host path when no drive holds it).
    static ArchiveStore inDataFolder(const common::DriveMap& drives);

    QString hostFolder() const { return m_hostFolder; }
    QString windowsFolder() const { return m_windowsFolder; }

    // "SL" + the short date with every "/" made "-" + "_" + n + ".zip".
    static QString fileName(const QString& shortDate, int n);
    // The archive's name in the archive list: its file name without "SL" and ".zip".
    static QString listName(const QString& fileName);

    // The Windows path of the archive a list name stands for; nullopt for a name that is no plain file
    // name (it came from outside and could lead out of the folder).
    std::optional<QString> windowsPathOf(const QString& listName) const;

    // The list names of the archives: one scanner pass for "SL*.zip" in the folder alone, sorted.
    QStringList listNames(TFileScan& scan) const;

private:
    QString m_hostFolder;
    QString m_windowsFolder;
};

}  // namespace scrubline
