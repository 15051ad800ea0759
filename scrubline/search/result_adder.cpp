#include "scrubline/search/result_adder.h"

#include "common/file_probe.h"
#include "common/file_system.h"
#include "scrubline/search/result_list.h"
#include "scrubline/search/run_view.h"
#include "scrubline/search/shortcut_check.h"

#include <cerrno>
#include <system_error>

namespace scrubline {

ResultAdder::ResultAdder(const common::FileSystem& fileSystem, const ShortcutCheck& shortcuts, RunView& view)
    : m_fileSystem(fileSystem), m_shortcuts(shortcuts), m_view(view) {}

ResultAdder::~ResultAdder() = default;

void ResultAdder::forgetFolders() { m_openFolders.clear(); }

namespace {

// Folders held open at once while found files are added: enough for the way down of most trees, few
// against the open-file limit however deep the tree.
constexpr std::size_t kMostHeld = 24;
// On a long way down, one folder in this many stays open, so that the way back up is short.
constexpr std::size_t kLevelsBetweenHeld = 16;
// A found file's line becomes its name in place when the folder part cut off is at most this long; a longer
// one would be kept with the name.
constexpr qsizetype kLongestCutInPlace = 40;

// Whether the name ends in ".lnk", letters a to z in any case: its Ext column is ".LNK" folded.
bool isShortcutName(QStringView name) {
    if (name.size() < 4 || name[name.size() - 4] != QLatin1Char('.'))
        return false;
    static constexpr char16_t kRest[] = u"LNK";
    for (qsizetype i = 0; i < 3; ++i) {
        const char16_t c = name[name.size() - 3 + i].unicode();
        if (c != kRest[i] && c != kRest[i] + (u'a' - u'A'))
            return false;
    }
    return true;
}

bool outOfDescriptors() {
    const std::error_code error(errno, std::generic_category());
    return error == std::errc::too_many_files_open || error == std::errc::too_many_files_open_in_system;
}

}  // namespace

void ResultAdder::hold(OpenLocation reached) {
    m_openFolders.push_back(std::move(reached));
    if (m_openFolders.size() <= kMostHeld)
        return;
    // Every other folder between the root and the newest goes: the ones kept stay spread over the way
    // down, and each is at most a few names away from the next.
    std::size_t write = 1;
    for (std::size_t read = 1; read + 1 < m_openFolders.size(); ++read) {
        if (read % 2 == 0)
            m_openFolders[write++] = std::move(m_openFolders[read]);
    }
    m_openFolders[write++] = std::move(m_openFolders.back());
    m_openFolders.resize(write);
}

const common::OpenFolder* ResultAdder::folderOf(QStringView location, int rootLength, bool& descriptorsOut) {
    descriptorsOut = false;
    if (!m_openFolders.empty() && m_openFolders.back().location == location)
        return m_openFolders.back().folder.get();
    while (!m_openFolders.empty() && !location.startsWith(m_openFolders.back().location))
        m_openFolders.pop_back();
    if (m_openFolders.empty()) {
        // The folder the search started from, as the scan named it; below it the names are as listed.
        const QString root = location.left(rootLength).toString();
        const std::optional<QString> hostPath = m_fileSystem.hostPath(root);
        if (!hostPath)
            return nullptr;
        auto folder = std::make_unique<common::OpenFolder>(*hostPath);
        if (!folder->isOpen()) {
            descriptorsOut = outOfDescriptors();
            return nullptr;
        }
        const QString host = hostPath->endsWith(QLatin1Char('/')) ? *hostPath : *hostPath + QLatin1Char('/');
        const bool known = ResultItem::actionOf(m_action) != FoundAction::Other;
        m_openFolders.push_back({root, FoundFolder::root(root, host, known ? QString() : m_action), std::move(folder)});
    }
    const QStringList names =
        location.mid(m_openFolders.back().location.size()).toString().split(QLatin1Char('\\'), Qt::SkipEmptyParts);
    OpenLocation reached{m_openFolders.back().location, m_openFolders.back().found, nullptr};
    const common::OpenFolder* at = m_openFolders.back().folder.get();
    std::size_t sinceHeld = 0;
    for (qsizetype i = 0; i < names.size(); ++i) {
        auto child = at->openChild(names[i]);
        if (!child) {
            descriptorsOut = outOfDescriptors();
            return nullptr;
        }
        reached.location += names[i] + QLatin1Char('\\');
        reached.found = FoundFolder::child(reached.found, names[i]);
        reached.folder = std::move(child);
        at = reached.folder.get();
        if (i + 1 == names.size() || ++sinceHeld == kLevelsBetweenHeld) {
            sinceHeld = 0;
            hold({reached.location, reached.found, std::move(reached.folder)});
            at = m_openFolders.back().folder.get();
        }
    }
    return m_openFolders.back().folder.get();
}

bool ResultAdder::offer(QString path, const FoundFile& found, const QString& action, const QString& rmv,
                        ResultList& results) {
    if (found.rootLength <= 0)
        return false;
    if (action != m_action) {
        m_openFolders.clear();
        m_action = action;
    }
    // The name is as the folder listing gave it; only the folder needs the letter-case lookup.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('\\'));
    bool descriptorsOut = false;
    const common::OpenFolder* folder = folderOf(QStringView(path).left(slash + 1), found.rootLength, descriptorsOut);
    if (!folder) {
        // A file gone meanwhile is no loss; one the program could not look at for want of descriptors is,
        // unless it is listed already.
        if (descriptorsOut && !results.IsListed(path))
            m_view.fileOmitted(path, tooManyOpenText());
        return false;
    }
    ResultItem item;
    item.folder = m_openFolders.back().found;
    if (slash + 1 <= kLongestCutInPlace) {
        // The line's own characters hold the name: the name is not made anew while the line is let go, which
        // would leave a long list's memory strewn with the freed lines.
        item.Name = std::move(path);
        item.Name.remove(0, slash + 1);
    } else {
        item.Name = path.mid(slash + 1);
    }
    // A file already listed stays out whatever else is true of it. Its folder keeps the hash of its path
    // so far, so the test hashes the name alone.
    if (results.IsListed(item.folder, item.Name))
        return false;
    const std::optional<common::OpenedFileFacts> facts = folder->openForReading(item.Name);
    if (!facts && outOfDescriptors()) {
        m_view.fileOmitted(item.fullPath(), tooManyOpenText());
        return false;
    }
    // Another file under the name than the one the scan listed is not what the entry matched.
    if (!facts || facts->device != found.identity.device || facts->inode != found.identity.inode)
        return false;

    if (isShortcutName(item.Name)) {
        const QString fullPath = item.fullPath();
        try {
            if (m_shortcuts.ShortcutIsSound(fullPath, rmv))
                return false;
        } catch (const common::ShortcutError& error) {
            // An unreadable shortcut is reported and left alone; the run goes on.
            m_view.fileOmitted(fullPath, error.text());
            return false;
        }
    }

    item.size = facts->size;
    item.modified = facts->modifiedSeconds;
    item.action = ResultItem::actionOf(action);
    item.identity = {facts->device, facts->inode};
    results.append(item);
    return true;
}

}  // namespace scrubline
