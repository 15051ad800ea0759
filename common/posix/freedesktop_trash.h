#pragma once

#include "common/posix/held_path.h"
#include "common/shell.h"

#include <QByteArray>
#include <QHash>
#include <memory>
#include <optional>

namespace common {

// A file about to go to the Trash, reached without following links: its folder held open, the top
// folder of that folder's mount held open too, and the paths they were opened by.
struct TrashSource {
    int folder = -1;
    QByteArray name;
    QByteArray hostPath;  // the file's full path, as the .trashinfo keeps it
    int mountTop = -1;
    QByteArray mountTopPath;
};

struct TrashFolders;

// The freedesktop.org Trash: $XDG_DATA_HOME/Trash for files on the mount of the data folder, else
// $topdir/.Trash/$uid (a sticky .Trash that is no link) or $topdir/.Trash-$uid at the top of the file's
// mount, each created when missing. No Trash is made on a system mount (/, /dev/shm, tmpfs...).
//
// The home Trash is used only where a folder of the user's alone can be: the data folder is reached from
// "/" with no folder on the way that another user (or a group other than root's) may change, and links
// followed only by the owner rule; Trash, files and info must be ours, no links, open to nobody else.
// Otherwise a file of its mount stays in place with the reason. Each Trash is looked up once per object
// (one call of the shell) and its folders held.
//
// The file is moved by renameat from the folder held open into files/, which is opened without following
// links; its .trashinfo is written first under a name reserved with O_EXCL and removed again when the move
// fails, so the Trash never holds a file without its info.
//
// Files of one name get "name", "name.2", "name.3"...; the number to try next is remembered per Trash and
// name for the life of the object (one disposal), so many files of one name cost one try each, not a walk
// over every number taken.
class FreedesktopTrash {
public:
    explicit FreedesktopTrash(QByteArray dataHome);
    ~FreedesktopTrash();
    FreedesktopTrash(const FreedesktopTrash&) = delete;
    FreedesktopTrash& operator=(const FreedesktopTrash&) = delete;

    // $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
    static QByteArray defaultDataHome();

    // nullopt once the file is in the Trash; else why it stayed.
    std::optional<ShellFailure> moveToTrash(const TrashSource& source);

private:
    struct Home;
    void lookAtHome();
    std::optional<ShellFailure> openHome();

    QByteArray m_dataHome;
    std::unique_ptr<Home> m_home;
    QHash<quint64, std::shared_ptr<TrashFolders>> m_topdir;  // by mount, each held for the object's life
    QHash<QByteArray, int> m_nextNumber;  // by the info folder's device and inode, and the file name
};

}  // namespace common
