#include "scrubline/search/folder_order.h"

#include "scrubline/search/found_folder.h"

#include <QHash>
#include <QStringView>

#include <algorithm>
#include <utility>

namespace scrubline {

namespace {

// The locations as a tree of their parts, each part a name with its "\": a location's text is its parts in
// order. Two locations differ first in two parts under one parent, and there neither part is the start of
// the other (each has its only "\" at its end), so ordering siblings by their parts and listing the tree
// parent first orders the locations as their texts.
class PartTree {
public:
    PartTree() { m_nodes.push_back({QStringView(), {}}); }

    int nodeOf(const FoundFolder* folder) {
        // The chain up to the nearest folder already placed, then placed from the top down.
        std::vector<const FoundFolder*> unplaced;
        int at = 0;
        for (; folder; folder = folder->parent()) {
            const auto known = m_placed.constFind(folder);
            if (known != m_placed.constEnd()) {
                at = known.value();
                break;
            }
            unplaced.push_back(folder);
        }
        for (auto it = unplaced.crbegin(); it != unplaced.crend(); ++it) {
            const QStringView part((*it)->part());
            if ((*it)->parent()) {
                at = childOf(at, part);
            } else {
                // The location a search started from is one part per folder on its way, like those below.
                qsizetype start = 0;
                for (qsizetype end = part.indexOf(u'\\'); end >= 0; end = part.indexOf(u'\\', start)) {
                    at = childOf(at, part.mid(start, end + 1 - start));
                    start = end + 1;
                }
                if (start < part.size())
                    at = childOf(at, part.mid(start));
            }
            m_placed.insert(*it, at);
        }
        return at;
    }

    // Each node's place when the tree is listed parent first, siblings by their parts.
    std::vector<int> order() {
        std::vector<int> rank(m_nodes.size());
        std::vector<int> pending{0};
        int next = 0;
        while (!pending.empty()) {
            const int node = pending.back();
            pending.pop_back();
            rank[std::size_t(node)] = next++;
            std::vector<int>& children = m_nodes[std::size_t(node)].children;
            std::sort(children.begin(), children.end(), [this](int a, int b) {
                return m_nodes[std::size_t(a)].part < m_nodes[std::size_t(b)].part;
            });
            pending.insert(pending.end(), children.rbegin(), children.rend());
        }
        return rank;
    }

private:
    struct Node {
        QStringView part;  // the characters of a found folder, which outlives the tree
        std::vector<int> children;
    };

    int childOf(int parent, QStringView part) {
        const auto key = std::make_pair(parent, part);
        const auto known = m_children.constFind(key);
        if (known != m_children.constEnd())
            return known.value();
        const int node = int(m_nodes.size());
        m_nodes.push_back({part, {}});
        m_nodes[std::size_t(parent)].children.push_back(node);
        m_children.insert(key, node);
        return node;
    }

    std::vector<Node> m_nodes;
    QHash<std::pair<int, QStringView>, int> m_children;
    QHash<const FoundFolder*, int> m_placed;
};

}  // namespace

std::vector<int> rankFoldersByLocation(const std::vector<const FoundFolder*>& folders) {
    PartTree tree;
    std::vector<int> nodes;
    nodes.reserve(folders.size());
    for (const FoundFolder* folder : folders)
        nodes.push_back(tree.nodeOf(folder));
    const std::vector<int> rank = tree.order();
    std::vector<int> ranks;
    ranks.reserve(folders.size());
    for (const int node : nodes)
        ranks.push_back(rank[std::size_t(node)]);
    return ranks;
}

}  // namespace scrubline
