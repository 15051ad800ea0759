#include "scrubline/cli/result_printer.h"

#include "scrubline/cli/table_printer.h"
#include "scrubline/search/result_list.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace cli {

namespace {

Table tableOf(const scrubline::ResultList& results) {
    Table table{{"Name", "Ext", "Location", "Size", "Date", "Time", "Action"}, {3}, {}};
    for (int row = 0; row < results.count(); ++row) {
        const scrubline::ResultItem& item = results.at(row);
        table.rows.append({item.Name, item.Ext, item.Location, item.Size, item.Date, item.Time, item.Action});
    }
    return table;
}

}  // namespace

std::optional<ResultFormat> parseResultFormat(const QString& name) {
    if (name == QLatin1String("text"))
        return ResultFormat::Text;
    if (name == QLatin1String("tsv"))
        return ResultFormat::Tsv;
    if (name == QLatin1String("json"))
        return ResultFormat::Json;
    return std::nullopt;
}

void printResults(QTextStream& out, const scrubline::ResultList& results, ResultFormat format, const QString& status) {
    switch (format) {
    case ResultFormat::Text:
        printTableText(out, tableOf(results));
        out << status << '\n';
        break;
    case ResultFormat::Tsv:
        printTableTsv(out, tableOf(results));
        out << status << '\n';
        break;
    case ResultFormat::Json:
        out << QJsonDocument(QJsonObject{{QStringLiteral("results"), tableJson(tableOf(results))},
                                         {QStringLiteral("status"), status}})
                   .toJson(QJsonDocument::Indented);
        break;
    }
    out.flush();
}

}  // namespace cli
