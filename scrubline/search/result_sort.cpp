#include "scrubline/search/result_sort.h"

#include "scrubline/search/result_list.h"
#include "scrubline/search/smart_compare.h"

#include <QHash>
#include <algorithm>
#include <numeric>
#include <vector>

namespace scrubline {

const QString& resultField(const ResultItem& item, int column) {
    switch (column) {
    case 0:
        return item.Name;
    case 1:
        return item.Ext;
    case 2:
        return item.Location;
    case 3:
        return item.Size;
    case 4:
        return item.Date;
    case 5:
        return item.Time;
    default:
        return item.Action;
    }
}

void sortResults(ResultList& results, int column, bool ascending, const SmartCompare& compare) {
    // Each distinct text is read and ranked once. The rows then sort by the rank of their text, found
    // by the address of the text's characters: equal addresses hold equal texts, so the lookup needs
    // no hashing of the text itself.
    QHash<QString, int> indexOf;
    std::vector<QString> texts;
    QHash<const QChar*, int> textOfData;
    std::vector<int> textOfRow(std::size_t(results.count()));
    for (int row = 0; row < results.count(); ++row) {
        const QString& text = resultField(results.at(row), column);
        auto known = textOfData.constFind(text.constData());
        if (known == textOfData.constEnd()) {
            auto found = indexOf.constFind(text);
            if (found == indexOf.constEnd()) {
                found = indexOf.insert(text, int(texts.size()));
                texts.push_back(text);
            }
            known = textOfData.insert(text.constData(), found.value());
        }
        textOfRow[std::size_t(row)] = known.value();
    }
    std::vector<SmartCompare::Key> keys;
    keys.reserve(texts.size());
    for (const QString& text : texts)
        keys.push_back(compare.key(text));
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](int a, int b) { return SmartCompare::compare(keys[a], keys[b]) < 0; });
    std::vector<int> rankOfText(texts.size());
    int rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && SmartCompare::compare(keys[order[i - 1]], keys[order[i]]) != 0)
            ++rank;
        rankOfText[order[i]] = rank;
    }
    // The rows move by their text's rank alone: no comparison of rows looks anything up.
    for (int& text : textOfRow)
        text = rankOfText[std::size_t(text)];
    results.sortByRank(textOfRow, rank + 1, ascending);
}

}  // namespace scrubline
