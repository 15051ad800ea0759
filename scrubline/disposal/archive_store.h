#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace common {
class DriveMap;
class FileSystem;
}

namespace scrubline {

// Where the archives live and how they are named. The folder is the user's data folder
// ($XDG_DATA_HOME/scrubline/Archive). The store lists and finds archives in that host folder itself;
// the Windows form through the drive map is only how an archive is shown. Where no drive holds the
// folder, an archive is shown by its file name alone, which the store still finds.
class ArchiveStore {
public:
    // windowsFolder names hostFolder through the drive map ("\" is added at its end); empty when no
    // drive holds it.
    ArchiveStore(QString hostFolder, QString windowsFolder);

    // $XDG_DATA_HOME/scrubline/Archive (default ~/.local/share/scrubline/Archive), the data folder's
    // links resolved.
    static QString defaultHostFolder();
    // The store in that folder, named through the drive map.
    static ArchiveStore inDataFolder(const common::DriveMap& drives);

    QString hostFolder() const { return m_hostFolder; }
    // The folder's Windows form ending with "\"; empty when no drive holds it. An archive is shown as
    // this followed by its file name.
    QString windowsFolder() const { return m_windowsFolder; }

    // "SL" + the short date with every "/" made "-" + "_" + n + ".zip".
    static QString fileName(const QString& shortDate, int n);
    // The archive's name in the archive list: its file name without "SL" and ".zip".
    static QString listName(const QString& fileName);

    // How the archive a list name stands for is shown (its Windows path, or its file name where no drive
    // holds the folder); nullopt for a name that is no plain file name (it came from outside and could
    // lead out of the folder).
    std::optional<QString> windowsPathOf(const QString& listName) const;
    // The host path of an archive as windowsPathOf shows it; nullopt for one not in this folder.
    std::optional<QString> hostPathOf(const QString& shownPath) const;
    // The host path of a Windows path for the shell: the archive folder and an archive shown by the store
    // through the store, which also finds them where no drive holds the folder (the folder's form is then
    // empty, and an archive is shown by its name alone); any other through the file system.
    std::optional<QString> hostPathFor(const common::FileSystem& fileSystem, const QString& path) const;

    // The list names of the archives: the regular files of the folder alone whose names match "SL*.zip"
    // as a directory search does, sorted.
    QStringList listNames() const;

private:
    QString m_hostFolder;
    QString m_windowsFolder;
};

}  // namespace scrubline
