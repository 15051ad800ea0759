#pragma once

#include <QString>

namespace common {
class ProgramStarter;
}

namespace renovo {

// The folder that receives the downloaded installer, $XDG_CACHE_HOME/renovo: a download is written
// under a temporary name and becomes "setup.exe" only once its signature has been verified.
class InstallerStore {
public:
    explicit InstallerStore(QString folder);

    // $XDG_CACHE_HOME/renovo when XDG_CACHE_HOME is absolute, else ~/.cache/renovo.
    static QString defaultFolder();

    QString folder() const { return m_folder; }
    QString setupPath() const;
    bool hasSetup() const;

    // A new, empty file for one download (the folder is made, private to the user, when missing).
    // Throws std::runtime_error when it cannot be made.
    QString createDownload();
    // Renames a verified download to "setup.exe", replacing an older one, executable by its owner.
    // Throws std::runtime_error.
    void keep(const QString& download);
    void discard(const QString& download);
    // Starts "setup.exe" with no arguments, the folder as its working folder.
    bool startSetup(common::ProgramStarter& starter) const;

private:
    QString m_folder;
};

}  // namespace renovo
