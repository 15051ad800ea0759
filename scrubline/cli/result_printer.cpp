#include "scrubline/cli/result_printer.h"

#include "scrubline/cli/table_printer.h"
#include "scrubline/search/result_list.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace cli {

namespace {

const QStringList kColumns{"Name", "Ext", "Location", "Size", "Date", "Time", "Action"};
const QList<int> kRightAligned{3};

// The rows are made as they are printed: a run's list is never copied whole.
RowSource rowsOf(const scrubline::ResultList& results) {
    return RowSource{results.count(), [&results](qsizetype row) {
                         const scrubline::ResultItem& item = results.at(int(row));
                         return QStringList{item.Name, item.Ext,  item.Location, item.Size,
                                            item.Date, item.Time, item.Action};
                     }};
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
        printTableText(out, kColumns, kRightAligned, rowsOf(results));
        out << status << '\n';
        break;
    case ResultFormat::Tsv:
        printTableTsv(out, kColumns, rowsOf(results));
        out << status << '\n';
        break;
    case ResultFormat::Json:
        out << QJsonDocument(QJsonObject{{QStringLiteral("results"), tableJson(kColumns, rowsOf(results))},
                                         {QStringLiteral("status"), status}})
                   .toJson(QJsonDocument::Indented);
        break;
    }
    out.flush();
}

}  // namespace cli
