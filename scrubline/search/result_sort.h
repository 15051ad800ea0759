#pragma once

#include "scrubline/search/result_item.h"

namespace scrubline {

class ResultList;
class SmartCompare;

// The text of one results-list column: 0 Name, 1 Ext, 2 Location, 3 Size, 4 Date, 5 Time, 6 Action.
const QString& resultField(const ResultItem& item, int column);

// Stable sort of the results by the smart comparison of one column's texts.
void sortResults(ResultList& results, int column, bool ascending, const SmartCompare& compare);

}  // namespace scrubline
