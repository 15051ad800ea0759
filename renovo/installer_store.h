#pragma once

#include <QString>

#include <memory>
#include <stdexcept>

namespace renovo {

class InstallerDownload;

// The cache folder refused: a link, not a folder, another user's, or writable by group or others.
class UnsafeFolderError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// The folder that receives the downloaded installer, $XDG_CACHE_HOME/renovo. It is opened once and
// held: made 0700 when missing, else used only when it is a real folder of the user that nobody else
// may write. A download is an unnamed file in it; a verified one becomes "setup.exe" and is started
// from its descriptor, so no name is looked up between the check and the start.
class InstallerStore {
public:
    explicit InstallerStore(QString folder);
    ~InstallerStore();
    InstallerStore(const InstallerStore&) = delete;
    InstallerStore& operator=(const InstallerStore&) = delete;

    // $XDG_CACHE_HOME/renovo when XDG_CACHE_HOME is absolute, else ~/.cache/renovo.
    static QString defaultFolder();

    QString folder() const { return m_folder; }
    QString setupPath() const;

    // A new download in the held folder. Throws UnsafeFolderError, or std::runtime_error with the
    // system's words.
    std::shared_ptr<InstallerDownload> createDownload();
    // Stores a verified download as "setup.exe", replacing an older one, mode 0700, and holds it
    // for startSetup(). Throws std::runtime_error.
    void keep(InstallerDownload& download);
    // Starts the kept installer, detached, with no arguments, in the caller's working folder (the home
    // folder when that is gone) and with only the variables of the language, the user's folders and the
    // desktop session. False with error when there is none or it cannot start.
    bool startSetup(QString& error) const;

private:
    int heldFolder();

    QString m_folder;
    int m_folderFd = -1;
    int m_setupFd = -1;  // the kept installer, read-only
};

}  // namespace renovo
