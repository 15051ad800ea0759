#include "scrubline/search/result_list.h"

#include "common/ascii_case.h"

#include <algorithm>

namespace scrubline {

ResultList::ResultList(QObject* parent) : QObject(parent) {}

QString ResultList::keyOf(const ResultItem& item) { return listKey(item.fullPath()); }

void ResultList::addKey(const ResultItem& item) {
    ++m_keys[keyOf(item)];
}

void ResultList::dropKey(const ResultItem& item) {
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

void ResultList::append(const ResultItem& item) { append(item, keyOf(item)); }

void ResultList::append(const ResultItem& item, const QString& key) {
    const int row = m_rows.size();
    if (!quiet())
        Q_EMIT rowsAboutToBeInserted(row, row);
    m_rows.append(Row{item, false});
    ++m_keys[key];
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
    std::sort(rows.begin(), rows.end());
    rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
    if (rows.isEmpty())
        return;
    Q_ASSERT(rows.first() >= 0 && rows.last() < m_rows.size());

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

void ResultList::clear() {
    if (m_rows.isEmpty())
        return;
    if (!quiet())
        Q_EMIT aboutToReset();
    m_rows.clear();
    m_keys.clear();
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

QString ResultList::listKey(const QString& path) { return common::toUpperAscii(path); }

void ResultList::beginUpdate() {
    if (m_updateDepth++ == 0)
        Q_EMIT aboutToReset();
}

void ResultList::endUpdate() {
    Q_ASSERT(m_updateDepth > 0);
    if (--m_updateDepth == 0)
        Q_EMIT resetDone();
}

}  // namespace scrubline
