#pragma once

#include <QExplicitlySharedDataPointer>
#include <QSharedData>
#include <QString>

#include <vector>

namespace scrubline {

class ListedFolder;
using ListedFolderRef = QExplicitlySharedDataPointer<const ListedFolder>;

// A folder the scanner listed, as a node of the tree of one scan's found files: a folder below the one the
// search started from keeps the folder above it and its own name only, so a deep tree costs one name per
// level. Shared between threads; never changed once made.
class ListedFolder final : public QSharedData {
public:
    // The folder a search started from, by its Windows form ending with "\".
    static ListedFolderRef root(const QString& location);
    // The folder name inside parent, as its listing gave it.
    static ListedFolderRef child(const ListedFolderRef& parent, const QString& name);

    ListedFolder(const ListedFolder&) = delete;
    ListedFolder& operator=(const ListedFolder&) = delete;
    ~ListedFolder();

    // Null for the folder a search started from.
    const ListedFolder* parent() const { return m_parent.data(); }
    // A start folder's whole Windows form, ending with "\"; a folder below one: its name as listed.
    const QString& name() const { return m_name; }
    // Levels below the start folder, which is at depth 0.
    int depth() const { return m_depth; }

    // The folders from this one up to, not including, the deepest folder it shares with a way down from a
    // start folder, deepest first; all of them when it shares none. way(depth) is the way's folder at that
    // depth, for depths below waySize. A way kept in scan order thus costs the levels between two folders.
    template <typename WayAt>
    std::vector<const ListedFolder*> belowWay(qsizetype waySize, WayAt way) const {
        std::vector<const ListedFolder*> below;
        for (const ListedFolder* at = this; at; at = at->parent()) {
            if (at->m_depth < waySize && way(at->m_depth) == at)
                break;
            below.push_back(at);
        }
        return below;
    }

private:
    template <typename Node>
    friend void releaseAbove(QExplicitlySharedDataPointer<const Node>& parent);

    ListedFolder() = default;

    ListedFolderRef m_parent;
    QString m_name;
    int m_depth = 0;
};

// The Windows form of one listed folder after another, each ending with "\". Made from the folder asked for
// before, so that folders asked for in scan order cost the levels between them rather than a whole path each.
class LocationText {
public:
    const QString& of(const ListedFolder& folder);

private:
    struct Step {
        ListedFolderRef folder;  // held, so that no other folder takes its address while it is on the way
        qsizetype end = 0;       // of its location in m_text
    };
    std::vector<Step> m_way;  // from a start folder down to the folder asked for last
    QString m_text;
};

}  // namespace scrubline
