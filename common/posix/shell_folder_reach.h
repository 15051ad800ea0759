#pragma once

#include "common/posix/held_path.h"
#include "common/shell.h"

#include <QHash>

#include <functional>
#include <list>
#include <memory>
#include <optional>
#include <variant>

namespace common {

// Reaches the folders of a tree of shell folders through one resolver: a start folder by its host path
// from "/", a folder below one by a single step from the folder above it. The folders reached last are
// kept, a bounded number of them, the one used longest ago going first: the files of one folder cost one
// step, and a folder right below the last one costs one more, however deep the chain.
class ShellFolderReach {
public:
    // Maps a start folder's Windows form (ending with "\") to its host path; nullopt when its drive is not
    // mapped.
    using HostOf = std::function<std::optional<QString>(const QString& windowsFolder)>;
    using Reached = std::variant<std::shared_ptr<const HeldFolder>, ShellFailure>;

    ShellFolderReach(PathResolver& resolver, HostOf hostOf, qsizetype mostKept = 256);

    // The folder, held; or why it cannot be reached (the failure carries no path).
    Reached reach(const ShellFolder& folder);

private:
    Reached reachStart(const ShellFolder& start);
    bool outOfDescriptors(const HeldPath& held) const;
    void forgetAll();
    const std::shared_ptr<const HeldFolder>* kept(const ShellFolder* folder);
    void keep(const ShellFolder* folder, const std::shared_ptr<const HeldFolder>& held);

    using Entry = std::pair<const ShellFolder*, std::shared_ptr<const HeldFolder>>;
    PathResolver& m_resolver;
    HostOf m_hostOf;
    qsizetype m_mostKept;
    std::list<Entry> m_order;  // the one used last first
    QHash<const ShellFolder*, std::list<Entry>::iterator> m_kept;
};

// The reason for a walk that stopped, as the shell reports it (without a path).
ShellFailure walkFailure(const HeldPath& held);

}  // namespace common
