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
    // by the address of the text's characters: equal addresses hold equal texts, and moving a row
    // keeps the address, so the lookup needs no hashing of the text itself.
    QHash<QString, int> indexOf;
    std::vector<QString> texts;
    QHash<const QChar*, int> textOfData;
    for (int row = 0; row < results.count(); ++row) {
        const QString& text = resultField(results.at(row), column);
        if (textOfData.contains(text.constData()))
            continue;
        auto found = indexOf.constFind(text);
        if (found == indexOf.constEnd()) {
            found = indexOf.insert(text, int(texts.size()));
            texts.push_back(text);
        }
        textOfData.insert(text.constData(), found.value());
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
    QHash<const QChar*, int> rankOf;
    rankOf.reserve(textOfData.size());
    for (auto it = textOfData.constBegin(); it != textOfData.constEnd(); ++it)
        rankOf.insert(it.key(), rankOfText[it.value()]);
    results.sort([&rankOf, column, ascending](const ResultItem& a, const ResultItem& b) {
        const int ra = rankOf.value(resultField(a, column).constData());
        const int rb = rankOf.value(resultField(b, column).constData());
        return ascending ? ra < rb : ra > rb;
    });
}

}  // namespace scrubline
