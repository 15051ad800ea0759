#include "scrubline/cli/result_printer.h"

#include "scrubline/cli/table_printer.h"
#include "scrubline/search/result_list.h"
#include "scrubline/search/result_texts.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace cli {

namespace {

const QStringList kColumns{"Name", "Ext", "Location", "Size", "Date", "Time", "Action"};
const QList<int> kRightAligned{3};

// The rows are made as they are printed: a run's list is never copied whole, nor its texts.
RowSource rowsOf(const scrubline::ResultList& results, const scrubline::ResultTexts& texts) {
    return RowSource{results.count(), [&results, &texts](qsizetype row) {
                         const scrubline::ResultItem& item = results.at(int(row));
                         return QStringList{item.Name,
                                            item.ext().toString(),
                                            texts.location(item),
                                            texts.size(item.size),
                                            texts.date(item.modified),
                                            texts.time(item.modified),
                                            item.actionText()};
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

void printResults(QTextStream& out, const scrubline::ResultList& results, const common::LocaleInfo& locale,
                  ResultFormat format, const QString& status) {
    const scrubline::ResultTexts texts(locale);
    switch (format) {
    case ResultFormat::Text:
        printTableText(out, kColumns, kRightAligned, rowsOf(results, texts));
        out << status << '\n';
        break;
    case ResultFormat::Tsv:
        printTableTsv(out, kColumns, rowsOf(results, texts));
        out << status << '\n';
        break;
    case ResultFormat::Json:
        out << QJsonDocument(QJsonObject{{QStringLiteral("results"), tableJson(kColumns, rowsOf(results, texts))},
                                         {QStringLiteral("status"), status}})
                   .toJson(QJsonDocument::Indented);
        break;
    }
    out.flush();
}

}  // namespace cli
