/*
 * Holds the rows of the results list with their selection, and emits model-style signals around
 * each change unless quiet(). A case-insensitive path index, a count per key, is built on the
 * first IsListed; after that, append and removeRows keep it current, and dropPathIndex discards it
 * until the next lookup. Keys compare their paths backwards through the folder chain and hash them
 * forwards, using the hash each folder caches for the process seed. Sorting moves rows in place,
 * and beginUpdate and endUpdate nest.
 */
#include "scrubline/search/result_list.h"

#include <QHashSeed>
#include <QVarLengthArray>

#include <algorithm>

namespace scrubline {

ResultList::ResultList(QObject* parent) : QObject(parent) {}

namespace {

// Folds ASCII a to z only; other letters compare as they are, so keys match without regard to case
// only within ASCII.
char16_t folded(char16_t c) { return c >= u'a' && c <= u'z' ? char16_t(c - (u'a' - u'A')) : c; }

}  // namespace

namespace {

// The length of the full path: the folder's location plus the name, or the name alone when the key
// has no folder and its name is a whole path.
qsizetype sizeOf(const ResultList::ListKey& key) {
    return (key.folder ? key.folder->locationSize() : 0) + key.name.size();
}

// The characters of a key's path from its end backwards, with no copy of the path made.
class Backwards {
public:
    explicit Backwards(const ResultList::ListKey& key)
        : m_folder(key.folder.data()), m_part(key.name), m_at(key.name.size()) {}

    // The character before the last one given; only as many as the path has.
    char16_t next() {
        // A loop, because a folder's part may be empty. Callers ask for no more characters than
        // sizeOf gives, so the walk does not step past the root.
        while (m_at == 0) {
            m_part = m_folder->part();
            m_at = m_part.size();
            m_folder = m_folder->parent();
        }
        return m_part[--m_at].unicode();
    }

private:
    const FoundFolder* m_folder;
    QStringView m_part;
    qsizetype m_at;
};

}  // namespace

bool ResultList::ListKey::operator==(const ListKey& other) const {
    const qsizetype size = sizeOf(*this);
    if (size != sizeOf(other))
        return false;
    // The names differ most often, and they are at the end.
    Backwards mine(*this);
    Backwards theirs(other);
    // Keys sharing one folder can differ only in their names, and those names are equal in length
    // because the sizes match. E.g. the same folder with "x.txt" and "X.TXT" compares just 5
    // characters.
    const qsizetype toCompare = folder && folder == other.folder ? name.size() : size;
    for (qsizetype i = 0; i < toCompare; ++i) {
        if (folded(mine.next()) != folded(theirs.next()))
            return false;
    }
    return true;
}

size_t qHash(const ResultList::ListKey& key, size_t seed) {
    // FNV-1a over the folded characters of the whole path, from its start. A folder keeps the state
    // after its own location for the process's seed, which is the one QHash hands in.
    quint64 hash = FoundFolder::foldedHashStart(seed);
    // Only the global seed matches what a folder cached; for any other seed, the folder chain is
    // walked from the root to rehash each part.
    if (key.folder && seed == QHashSeed::globalSeed()) {
        hash = key.folder->foldedHash();
    } else if (key.folder) {
        QVarLengthArray<const FoundFolder*, 16> chain;
        for (const FoundFolder* folder = key.folder.data(); folder; folder = folder->parent())
            chain.append(folder);
        for (auto it = chain.crbegin(); it != chain.crend(); ++it)
            hash = FoundFolder::foldedHash(hash, (*it)->part());
    }
    return size_t(FoundFolder::foldedHash(hash, key.name));
}

bool ResultList::IsListed(const QString& path) const { return isIndexed(ListKey{{}, path}); }

bool ResultList::IsListed(const FoundFolderRef& folder, const QString& name) const {
    return isIndexed(ListKey{folder, name});
}

bool ResultList::isIndexed(const ListKey& key) const {
    // Built on first use from every row. It holds counts rather than a set, because two rows may
    // share a key and removing one must not unlist the other.
    if (!m_indexed) {
        m_keys.reserve(m_rows.size());
        for (const Row& row : m_rows)
            ++m_keys[keyOf(row.item)];
        m_indexed = true;
    }
    return m_keys.contains(key);
}

void ResultList::dropPathIndex() {
    m_keys = {};
    m_indexed = false;
}

void ResultList::addKey(const ResultItem& item) {
    if (m_indexed)
        ++m_keys[keyOf(item)];
}

void ResultList::dropKey(const ResultItem& item) {
    if (!m_indexed)
        return;
    const auto it = m_keys.find(keyOf(item));
    if (it == m_keys.end())
        return;
    if (--it.value() == 0)
        m_keys.erase(it);
}

void ResultList::setSelected(int row, bool selected) {
    Row& r = m_rows[row];
    if (r.selected == selected)
        return;
    r.selected = selected;
    m_selectedCount += selected ? 1 : -1;
    if (!quiet())
        Q_EMIT selectionChanged(row, row);
}

void ResultList::setAllSelected(bool selected) {
    if (m_rows.isEmpty())
        return;
    for (Row& r : m_rows)
        r.selected = selected;
    // Emits one signal covering every row, including rows whose state did not change.
    m_selectedCount = selected ? m_rows.size() : 0;
    if (!quiet())
        Q_EMIT selectionChanged(0, m_rows.size() - 1);
}

QList<int> ResultList::selectedRows() const {
    QList<int> rows;
    rows.reserve(m_selectedCount);
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows[i].selected)
            rows.append(i);
    }
    return rows;
}

void ResultList::append(const ResultItem& item) {
    const int row = m_rows.size();
    if (!quiet())
        Q_EMIT rowsAboutToBeInserted(row, row);
    m_rows.append(Row{item, false});
    addKey(item);
    if (!quiet())
        Q_EMIT rowsInserted(row, row);
}

void ResultList::append(const QList<ResultItem>& items) {
    if (items.isEmpty())
        return;
    const int first = m_rows.size();
    const int last = first + items.size() - 1;
    if (!quiet())
        Q_EMIT rowsAboutToBeInserted(first, last);
    for (const ResultItem& item : items) {
        m_rows.append(Row{item, false});
        addKey(item);
    }
    if (!quiet())
        Q_EMIT rowsInserted(first, last);
}

void ResultList::removeAt(int row) {
    removeRows({row});
}

void ResultList::removeRows(QList<int> rows) {
    // Sorted and deduplicated, so the caller may pass rows in any order and repeat them.
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.isEmpty())
        return;
    Q_ASSERT(rows.first() >= 0 && rows.last() < m_rows.size());

    // E.g. rows 3, 4 and 5 are contiguous (5 - 3 + 1 == 3) and emit a removal range; rows 3 and 5
    // are not, so views are reset instead.
    const bool contiguous = rows.last() - rows.first() + 1 == rows.size();
    if (!quiet()) {
        if (contiguous)
            Q_EMIT rowsAboutToBeRemoved(rows.first(), rows.last());
        else
            Q_EMIT aboutToReset();
    }

    // One compacting pass, so dropping many scattered rows stays linear.
    int next = 0;
    int write = rows.first();
    // Rows before the first removed one stay where they are; each kept row after it moves down
    // over the gap left so far.
    for (int read = rows.first(); read < m_rows.size(); ++read) {
        if (next < rows.size() && rows[next] == read) {
            ++next;
            const Row& gone = m_rows[read];
            dropKey(gone.item);
            if (gone.selected)
                --m_selectedCount;
            continue;
        }
        if (write != read)
            m_rows[write] = std::move(m_rows[read]);
        ++write;
    }
    m_rows.resize(write);

    if (!quiet()) {
        if (contiguous)
            Q_EMIT rowsRemoved(rows.first(), rows.last());
        else
            Q_EMIT resetDone();
    }
}

void ResultList::reserve(int count) {
    m_rows.reserve(count);
    if (m_indexed)
        m_keys.reserve(count);
}

void ResultList::clear() {
    if (m_rows.isEmpty())
        return;
    if (!quiet())
        Q_EMIT aboutToReset();
    m_rows.clear();
    m_keys.clear();
    // An empty list's index is complete, so it counts as built.
    m_indexed = true;
    m_selectedCount = 0;
    if (!quiet())
        Q_EMIT resetDone();
}

void ResultList::sort(const std::function<bool(const ResultItem&, const ResultItem&)>& less) {
    if (!quiet())
        Q_EMIT layoutAboutToChange();
    std::stable_sort(m_rows.begin(), m_rows.end(),
                     [&less](const Row& a, const Row& b) { return less(a.item, b.item); });
    if (!quiet())
        Q_EMIT layoutChanged();
}

void ResultList::sortByRank(std::vector<int> rankOfRow, int ranks, bool ascending) {
    Q_ASSERT(rankOfRow.size() == std::size_t(m_rows.size()));
    if (!quiet())
        Q_EMIT layoutAboutToChange();
    // A counting sort: the ranks are few and dense, and equal ranks keep their order. Each row's rank is
    // turned into its new place, and the rows move there in place, cycle by cycle, so that a long list is
    // never held twice.
    std::vector<qsizetype> start(std::size_t(ranks) + 1, 0);
    // start[r + 1] counts rank r, and descending maps rank r to ranks - 1 - r. E.g. ranks {1, 0,
    // 1} with ranks 2, ascending: the sums give start {0, 1, 3}, and the places become {1, 0, 2}.
    for (const int rank : rankOfRow)
        ++start[std::size_t(ascending ? rank : ranks - 1 - rank) + 1];
    for (std::size_t i = 1; i < start.size(); ++i)
        start[i] += start[i - 1];
    std::vector<int>& placeOf = rankOfRow;
    for (int& rank : placeOf)
        rank = int(start[std::size_t(ascending ? rank : ranks - 1 - rank)]++);
    Row* rows = m_rows.data();
    // A row whose place is taken care of has it stored inverted.
    for (int first = 0; first < int(placeOf.size()); ++first) {
        if (placeOf[std::size_t(first)] < 0)
            continue;
        Row carried = std::move(rows[first]);
        int place = placeOf[std::size_t(first)];
        // Marked as ~place, which is negative for any place of zero or more, so the outer loop
        // skips this row later.
        placeOf[std::size_t(first)] = ~place;
        while (place != first) {
            // Each swap drops the carried row into its place and picks up the row that was there,
            // whose own place is read next; the cycle closes back at first.
            std::swap(carried, rows[place]);
            const int next = placeOf[std::size_t(place)];
            placeOf[std::size_t(place)] = ~next;
            place = next;
        }
        rows[first] = std::move(carried);
    }
    if (!quiet())
        Q_EMIT layoutChanged();
}

void ResultList::beginUpdate() {
    // Only the outermost begin and end emit, so nested updates yield one reset.
    if (m_updateDepth++ == 0)
        Q_EMIT aboutToReset();
}

void ResultList::endUpdate() {
    Q_ASSERT(m_updateDepth > 0);
    if (--m_updateDepth == 0)
        Q_EMIT resetDone();
}

}  // namespace scrubline
