#pragma once

namespace scrubline {

class ResultList;
class ResultTexts;
class SmartCompare;

// Stable sort of the results by the smart comparison of one column's shown texts (see ResultTexts).
void sortResults(ResultList& results, int column, bool ascending, const SmartCompare& compare,
                 const ResultTexts& texts);

}  // namespace scrubline
