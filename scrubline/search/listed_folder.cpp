/*
 * Builds the unchanging folder nodes of a scan's tree and turns them into location texts.
 * LocationText keeps the way to the folder asked for last, with each step's end offset in its
 * text, so that only the levels below the part it shares with the new folder are appended.
 */
#include "scrubline/search/listed_folder.h"

#include "scrubline/search/folder_chain.h"

namespace scrubline {

ListedFolderRef ListedFolder::root(const QString& location) {
    ListedFolderRef made(new ListedFolder);
    const_cast<ListedFolder*>(made.data())->m_name = location;
    return made;
}

ListedFolderRef ListedFolder::child(const ListedFolderRef& parent, const QString& name) {
    ListedFolderRef made(new ListedFolder);
    auto* folder = const_cast<ListedFolder*>(made.data());
    folder->m_parent = parent;
    folder->m_name = name;
    folder->m_depth = parent->m_depth + 1;
    return made;
}

ListedFolder::~ListedFolder() { releaseAbove(m_parent); }

const QString& LocationText::of(const ListedFolder& folder) {
    const std::vector<const ListedFolder*> below =
        folder.belowWay(qsizetype(m_way.size()), [this](int depth) { return m_way[std::size_t(depth)].folder.data(); });
    // With nothing new, the way is cut just below folder; otherwise it is cut at the depth of the
    // topmost new folder. E.g. a folder at depth 3 sharing depths 0 and 1: below holds depths 3
    // and 2, and kept is 2.
    const std::size_t kept = std::size_t(below.empty() ? folder.depth() + 1 : below.back()->depth());
    m_way.resize(kept);
    m_text.truncate(m_way.empty() ? 0 : m_way.back().end);
    for (auto at = below.crbegin(); at != below.crend(); ++at) {
        m_text += (*at)->name();
        // A start folder's name already ends with a backslash, so only folders below one get one
        // appended.
        if ((*at)->parent())
            m_text += QLatin1Char('\\');
        m_way.push_back(Step{ListedFolderRef(*at), m_text.size()});
    }
    return m_text;
}

}  // namespace scrubline
