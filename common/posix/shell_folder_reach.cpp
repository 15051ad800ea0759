/*
 * Turns a ShellFolder chain into a held folder descriptor. It climbs the chain's above() links to
 * the nearest folder already held, or to the start, then steps down one child at a time with
 * PathResolver. Reached folders are cached by their ShellFolder's address, in a list ordered by
 * last use plus a hash from address to list position, so each ShellFolder must stay at its address
 * while the reach is used. When descriptors run out, the cache is emptied and the failing step is
 * tried once more.
 */
#include "common/posix/shell_folder_reach.h"

#include "common/posix/system_failure.h"

#include <QFile>

#include <cerrno>
#include <utility>
#include <vector>

namespace common {

ShellFailure walkFailure(const HeldPath& held) {
    switch (held.failure) {
    case WalkFailure::Link:
    case WalkFailure::ForeignLink:
        return ShellFailure{QString(), ShellFailureReason::LinkInPath, QString()};
    case WalkFailure::System:
        return systemFailure(held.error);
    case WalkFailure::NotAbsolute:
        return ShellFailure{QString(), ShellFailureReason::Unresolved, QString()};
    default:
        // Every other failure, such as a part that is not a folder, reads as ENOTDIR, which
        // systemFailure reports as Changed.
        return systemFailure(ENOTDIR);
    }
}

ShellFolderReach::ShellFolderReach(PathResolver& resolver, HostOf hostOf, qsizetype mostKept)
    : m_resolver(resolver), m_hostOf(std::move(hostOf)), m_mostKept(std::max<qsizetype>(mostKept, 1)) {}

ShellFolderReach::Reached ShellFolderReach::reach(const ShellFolder& folder) {
    // Up to the nearest folder kept, or to the start; then down again one step a folder.
    std::vector<const ShellFolder*> below;
    std::shared_ptr<const HeldFolder> held;
    for (const ShellFolder* at = &folder; at; at = at->above()) {
        if (const auto* known = kept(at)) {
            held = *known;
            break;
        }
        below.push_back(at);
    }
    // Nothing on the chain was held: below ends with the start, which is reached from its host
    // path, kept and dropped from below.
    if (!held) {
        Reached start = reachStart(*below.back());
        if (std::holds_alternative<ShellFailure>(start))
            return start;
        held = std::get<std::shared_ptr<const HeldFolder>>(std::move(start));
        keep(below.back(), held);
        below.pop_back();
    }
    for (auto at = below.crbegin(); at != below.crend(); ++at) {
        // The part's last character is dropped, as a part ends with its separator the way a
        // start's Windows form ends with "\".
        const QByteArray name = QFile::encodeName((*at)->part().chopped(1));
        HeldPath step = m_resolver.child(held, name);
        if (outOfDescriptors(step)) {
            // held, a local copy, keeps the parent alive while the cache lets go of its shares.
            forgetAll();
            step = m_resolver.child(held, name);
        }
        if (!step)
            return walkFailure(step);
        held = step.folder;
        keep(*at, held);
    }
    return held;
}

ShellFolderReach::Reached ShellFolderReach::reachStart(const ShellFolder& start) {
    QString host = start.startHostFolder();
    if (host.isEmpty()) {
        const std::optional<QString> mapped = m_hostOf(start.part());
        if (!mapped)
            return ShellFailure{QString(), ShellFailureReason::Unresolved, QString()};
        host = *mapped;
    }
    if (!host.startsWith(QLatin1Char('/')))
        return ShellFailure{QString(), ShellFailureReason::Unresolved, QString()};
    HeldPath held = m_resolver.folder(host);
    if (outOfDescriptors(held)) {
        forgetAll();
        held = m_resolver.folder(host);
    }
    if (!held)
        return walkFailure(held);
    return held.folder;
}

bool ShellFolderReach::outOfDescriptors(const HeldPath& held) const {
    // The folders kept for later files may be what used the descriptors up: they go, and the step is tried
    // once more, so that no file is left in place for the sake of a faster reach.
    return held.failure == WalkFailure::System && (held.error == EMFILE || held.error == ENFILE) && !m_order.empty();
}

void ShellFolderReach::forgetAll() {
    m_kept.clear();
    m_order.clear();
}

const std::shared_ptr<const HeldFolder>* ShellFolderReach::kept(const ShellFolder* folder) {
    const auto found = m_kept.constFind(folder);
    if (found == m_kept.constEnd())
        return nullptr;
    // splice moves the entry to the front without invalidating the iterator stored in the hash.
    m_order.splice(m_order.begin(), m_order, found.value());
    return &m_order.front().second;
}

void ShellFolderReach::keep(const ShellFolder* folder, const std::shared_ptr<const HeldFolder>& held) {
    // An address already kept keeps its entry; when the cache is full, the entry used longest ago,
    // at the back, goes first.
    if (m_kept.contains(folder))
        return;
    if (m_order.size() >= std::size_t(m_mostKept)) {
        m_kept.remove(m_order.back().first);
        m_order.pop_back();
    }
    m_order.emplace_front(folder, held);
    m_kept.insert(folder, m_order.begin());
}

}  // namespace common
