#pragma once

#include <QString>
#include <QTextStream>
#include <optional>

namespace common {
class LocaleInfo;
}

namespace scrubline {
class ResultList;
}

namespace cli {

enum class ResultFormat { Text, Tsv, Json };

std::optional<ResultFormat> parseResultFormat(const QString& name);

// One row per result (Name, Ext, Location, Size, Date, Time, Action) in list order, then the status text.
// The texts are made in the locale as they are printed.
void printResults(QTextStream& out, const scrubline::ResultList& results, const common::LocaleInfo& locale,
                  ResultFormat format, const QString& status);

}  // namespace cli
