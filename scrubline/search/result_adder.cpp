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

void ResultAdder::forgetFolders() {
    m_held.clear();
    m_way.clear();
}

namespace {

// Folders held open at once while found files are added: enough for the way down of most trees, few
// against the open-file limit however deep the tree.
constexpr std::size_t kMostHeld = 24;
// On a long way down, one folder in this many stays open, so that the way back up is short.
constexpr std::size_t kLevelsBetweenHeld = 16;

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

void ResultAdder::cutWay(std::size_t steps) {
    while (!m_held.empty() && m_held.back() >= steps)
        m_held.pop_back();
    m_way.erase(m_way.begin() + std::ptrdiff_t(steps), m_way.end());
}

void ResultAdder::hold(std::size_t depth, std::unique_ptr<common::OpenFolder> open) {
    m_way[depth].open = std::move(open);
    m_held.push_back(depth);
    if (m_held.size() <= kMostHeld)
        return;
    // Every other folder between the start and the newest goes: the ones kept stay spread over the way
    // down, and each is at most a few names away from the next.
    std::size_t write = 1;
    for (std::size_t read = 1; read + 1 < m_held.size(); ++read) {
        if (read % 2 == 0)
            m_held[write++] = m_held[read];
        else
            m_way[m_held[read]].open.reset();
    }
    m_held[write++] = m_held.back();
    m_held.resize(write);
}

ResultAdder::Step ResultAdder::startStep(const ListedFolder& start) const {
    // The folder the search started from, as the scan named it; below it the names are as listed.
    Step step;
    step.listed = ListedFolderRef(&start);
    const std::optional<QString> hostPath = m_fileSystem.hostPath(start.name());
    QString host;
    if (hostPath)
        host = hostPath->endsWith(QLatin1Char('/')) ? *hostPath : *hostPath + QLatin1Char('/');
    const bool known = ResultItem::actionOf(m_action) != FoundAction::Other;
    step.found = FoundFolder::root(start.name(), host, known ? QString() : m_action);
    if (!hostPath) {
        step.state = Reach::Gone;
        return step;
    }
    auto open = std::make_unique<common::OpenFolder>(*hostPath);
    if (!open->isOpen())
        step.state = outOfDescriptors() ? Reach::DescriptorsOut : Reach::Gone;
    else
        step.open = std::move(open);
    return step;
}

const ResultAdder::Step& ResultAdder::reach(const ListedFolder& folder) {
    // The way is cut back to where the folder's own way meets it; what lies below is new.
    std::vector<const ListedFolder*> below = folder.belowWay(
        qsizetype(m_way.size()), [this](int depth) { return m_way[std::size_t(depth)].listed.data(); });
    cutWay(below.empty() ? std::size_t(folder.depth()) + 1 : std::size_t(below.back()->depth()));
    if (m_way.empty()) {
        m_way.push_back(startStep(*below.back()));
        below.pop_back();
        if (m_way.back().open)
            m_held.push_back(0);
    }
    auto next = below.crbegin();
    const auto addStep = [this, &next](Reach state) {
        const ListedFolder& listed = **next++;
        m_way.push_back(Step{ListedFolderRef(&listed), FoundFolder::child(m_way.back().found, listed.name()),
                             nullptr, state});
    };
    if (m_way.back().state != Reach::Open) {
        while (next != below.crend())
            addStep(m_way.back().state);
        return m_way.back();
    }
    if (below.empty() && m_way.back().open)
        return m_way.back();

    // Down from the nearest held folder, one name a level: through the steps kept, then the new ones.
    const std::size_t target = m_way.size() - 1 + below.size();
    std::size_t depth = m_held.back();
    const common::OpenFolder* at = m_way[depth].open.get();
    std::unique_ptr<common::OpenFolder> open;  // the folder at depth, unless it is held
    std::size_t sinceHeld = 0;
    while (depth < target) {
        ++depth;
        if (depth == m_way.size())
            addStep(Reach::Open);
        std::unique_ptr<common::OpenFolder> child = at->openChild(m_way[depth].listed->name());
        if (!child) {
            const Reach state = outOfDescriptors() ? Reach::DescriptorsOut : Reach::Gone;
            for (std::size_t unreached = depth; unreached < m_way.size(); ++unreached)
                m_way[unreached].state = state;
            while (next != below.crend())
                addStep(state);
            return m_way.back();
        }
        open = std::move(child);
        at = open.get();
        if (depth == target || ++sinceHeld == kLevelsBetweenHeld) {
            sinceHeld = 0;
            hold(depth, std::move(open));
        }
    }
    return m_way.back();
}

bool ResultAdder::offer(FoundFile found, const QString& action, const QString& rmv, ResultList& results) {
    if (found.unreadable || !found.folder)
        return false;
    if (action != m_action) {
        forgetFolders();
        m_action = action;
    }
    const Step& step = reach(*found.folder);
    ResultItem item;
    item.folder = step.found;
    item.Name = std::move(found.name);
    // A file already listed stays out whatever else is true of it. Its folder keeps the hash of its path
    // so far, so the test hashes the name alone.
    const bool listed = results.IsListed(item.folder, item.Name);
    if (step.state != Reach::Open) {
        // A file gone meanwhile is no loss; one the program could not look at for want of descriptors is,
        // unless it is listed already.
        if (step.state == Reach::DescriptorsOut && !listed)
            m_view.fileOmitted(item.fullPath(), tooManyOpenText());
        return false;
    }
    if (listed)
        return false;
    const std::optional<common::OpenedFileFacts> facts = step.open->openForReading(item.Name);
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
