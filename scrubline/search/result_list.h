#pragma once

#include "scrubline/search/result_item.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>
#include <vector>

namespace scrubline {

// One row of a ResultList: the found file and whether it is selected.
struct ResultRow {
    ResultItem item;
    bool selected = false;
};

}  // namespace scrubline

// A row holds no pointer into itself: a growing list moves its rows with their bytes.
Q_DECLARE_TYPEINFO(scrubline::ResultRow, Q_RELOCATABLE_TYPE);

namespace scrubline {

// The found files in list order, each with its selected flag. The cleanup run appends, the
// disposal drops rows, the window shows them. The notifications follow the shape of Qt's item
// models (about-to / done pairs with row ranges), so a model wraps the list without copying it.
class ResultList : public QObject {
    Q_OBJECT

public:
    // A full path in two parts: a found folder and a name, or no folder and the whole path as the name. A
    // row's key shares its folder and name, so the index of listed paths holds no copy of them. Two keys are
    // equal when their paths are, letters a to z compared without case.
    struct ListKey {
        // Held, not pointed at: the index keeps one key for equal paths, and the row that made it may go first.
        FoundFolderRef folder;
        QString name;
        bool operator==(const ListKey& other) const;
    };

    explicit ResultList(QObject* parent = nullptr);

    int count() const { return m_rows.size(); }
    bool isEmpty() const { return m_rows.isEmpty(); }
    const ResultItem& at(int row) const { return m_rows.at(row).item; }

    bool isSelected(int row) const { return m_rows.at(row).selected; }
    void setSelected(int row, bool selected);
    void setAllSelected(bool selected);
    int selectedCount() const { return m_selectedCount; }
    QList<int> selectedRows() const;

    void append(const ResultItem& item);
    void append(const QList<ResultItem>& items);
    void removeAt(int row);
    // Any order, duplicates allowed; one notification for one contiguous block, else a reset.
    void removeRows(QList<int> rows);
    void clear();
    // Room for count rows in all, so that a run adding many does not hold the list twice while it grows.
    void reserve(int count);

    // Stable; selected flags travel with their rows.
    void sort(const std::function<bool(const ResultItem&, const ResultItem&)>& less);
    // Stable; row i goes by rankOfRow[i], each in [0, ranks): ascending or descending ranks.
    void sortByRank(std::vector<int> rankOfRow, int ranks, bool ascending);

    // Whether the full path of some row equals path, letters a to z compared without case.
    bool IsListed(const QString& path) const;
    // The same for the path of name in folder, with the folder's path not hashed again.
    bool IsListed(const FoundFolderRef& folder, const QString& name) const;
    // Lets go of the index IsListed asks, to be made anew if it asks again: a finished run's list is sorted
    // and shown, and holding an index of every path meanwhile would cost as much as a third of the rows.
    void dropPathIndex();

    // Bulk changes between beginUpdate and endUpdate send one reset instead of a signal each.
    void beginUpdate();
    void endUpdate();

Q_SIGNALS:
    void rowsAboutToBeInserted(int first, int last);
    void rowsInserted(int first, int last);
    void rowsAboutToBeRemoved(int first, int last);
    void rowsRemoved(int first, int last);
    void aboutToReset();
    void resetDone();
    void layoutAboutToChange();
    void layoutChanged();
    // Rows first..last may have changed their selected flag.
    void selectionChanged(int first, int last);

private:
    using Row = ResultRow;

    static ListKey keyOf(const ResultItem& item) { return ListKey{item.folder, item.Name}; }
    bool isIndexed(const ListKey& key) const;
    void addKey(const ResultItem& item);
    void dropKey(const ResultItem& item);
    bool quiet() const { return m_updateDepth > 0; }

    QList<Row> m_rows;
    // Folded full path -> number of rows holding it, so IsListed needs no walk over the rows; made when
    // asked for after a drop.
    mutable QHash<ListKey, int> m_keys;
    mutable bool m_indexed = true;
    int m_selectedCount = 0;
    int m_updateDepth = 0;
};

size_t qHash(const ResultList::ListKey& key, size_t seed = 0);

// Brackets a bulk change of a ResultList for the life of the scope.
class ResultListUpdate {
public:
    explicit ResultListUpdate(ResultList& list) : m_list(list) { m_list.beginUpdate(); }
    ~ResultListUpdate() { m_list.endUpdate(); }
    ResultListUpdate(const ResultListUpdate&) = delete;
    ResultListUpdate& operator=(const ResultListUpdate&) = delete;

private:
    ResultList& m_list;
};

}  // namespace scrubline
