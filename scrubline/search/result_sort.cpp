#include "scrubline/search/result_sort.h"

#include "scrubline/search/result_list.h"
#include "scrubline/search/result_texts.h"
#include "scrubline/search/smart_compare.h"

#include <QHash>
#include <algorithm>
#include <numeric>
#include <vector>

namespace scrubline {

namespace {

// The distinct texts of a column, each with its index in the order the rows first show them, kept as what
// the comparison reads of them.
class DistinctTexts {
public:
    explicit DistinctTexts(const SmartCompare& compare) : m_compare(compare) {}

    int indexOf(const QString& text) {
        auto found = m_indexOf.constFind(text);
        if (found == m_indexOf.constEnd())
            found = m_indexOf.insert(text, add(text));
        return found.value();
    }
    // A text known to be new.
    int add(const QString& text) {
        m_keys.push_back(m_compare.key(text));
        return int(m_keys.size()) - 1;
    }
    const std::vector<SmartCompare::Key>& keys() const { return m_keys; }

private:
    const SmartCompare& m_compare;
    QHash<QString, int> m_indexOf;
    std::vector<SmartCompare::Key> m_keys;
};

// Each row's index among the distinct texts of its column. Rows that share a number (a size, a minute, a
// folder) share the text made of it, so each is made once; the rows of one text share one index.
template <typename Value, typename ValueOf, typename TextOf>
void indexRows(const ResultList& results, DistinctTexts& distinct, std::vector<int>& textOfRow, ValueOf valueOf,
               TextOf textOf) {
    QHash<Value, int> textOfValue;
    for (int row = 0; row < results.count(); ++row) {
        const ResultItem& item = results.at(row);
        const Value value = valueOf(item);
        auto known = textOfValue.constFind(value);
        if (known == textOfValue.constEnd())
            known = textOfValue.insert(value, distinct.indexOf(textOf(item)));
        textOfRow[std::size_t(row)] = known.value();
    }
}

// The same for names, which are mostly distinct: equal ones are found in a table of row numbers, each the
// first row of its name, looked up by the name's hash and compared in place. The table holds no copy of a
// name and takes a few bytes per row.
void indexNames(const ResultList& results, DistinctTexts& distinct, std::vector<int>& textOfRow) {
    std::size_t slots = 2;
    while (slots < 2 * std::size_t(results.count()))
        slots *= 2;
    const std::size_t mask = slots - 1;
    std::vector<int> firstRowOf(slots, -1);
    for (int row = 0; row < results.count(); ++row) {
        const QString& name = results.at(row).Name;
        std::size_t slot = qHash(QStringView(name)) & mask;
        while (firstRowOf[slot] >= 0 && results.at(firstRowOf[slot]).Name != name)
            slot = (slot + 1) & mask;
        int& first = firstRowOf[slot];
        if (first < 0) {
            first = row;
            textOfRow[std::size_t(row)] = distinct.add(name);
        } else {
            textOfRow[std::size_t(row)] = textOfRow[std::size_t(first)];
        }
    }
}

}  // namespace

void sortResults(ResultList& results, int column, bool ascending, const SmartCompare& compare,
                 const ResultTexts& texts) {
    // Each distinct text is made and ranked once; the rows then move by the rank of their text.
    DistinctTexts distinct(compare);
    std::vector<int> textOfRow(std::size_t(results.count()));
    const auto field = [&texts, column](const ResultItem& item) { return texts.field(item, column); };
    switch (column) {
    case 0:
        indexNames(results, distinct, textOfRow);
        break;
    case 2:
        indexRows<const FoundFolder*>(
            results, distinct, textOfRow, [](const ResultItem& item) { return item.folder.data(); }, field);
        break;
    case 3:
        indexRows<qint64>(results, distinct, textOfRow, [](const ResultItem& item) { return item.size; }, field);
        break;
    case 4:
    case 5:
        indexRows<qint64>(
            results, distinct, textOfRow, [](const ResultItem& item) { return item.modified; }, field);
        break;
    default:
        for (int row = 0; row < results.count(); ++row)
            textOfRow[std::size_t(row)] = distinct.indexOf(field(results.at(row)));
        break;
    }

    const std::vector<SmartCompare::Key>& keys = distinct.keys();
    std::vector<int> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](int a, int b) { return SmartCompare::compare(keys[a], keys[b]) < 0; });
    std::vector<int> rankOfText(keys.size());
    int rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && SmartCompare::compare(keys[order[i - 1]], keys[order[i]]) != 0)
            ++rank;
        rankOfText[order[i]] = rank;
    }
    // The rows move by their text's rank alone: no comparison of rows looks anything up.
    for (int& text : textOfRow)
        text = rankOfText[std::size_t(text)];
    results.sortByRank(std::move(textOfRow), rank + 1, ascending);
}

}  // namespace scrubline
