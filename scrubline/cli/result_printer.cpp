#include "scrubline/cli/result_printer.h"

#include "scrubline/cli/table_printer.h"
#include "common/shown_text.h"
#include "scrubline/search/result_list.h"
#include "scrubline/search/result_texts.h"

#include <QJsonDocument>
#include <QJsonObject>

#include <algorithm>

namespace cli {

namespace {

const QStringList kColumns{"Name", "Ext", "Location", "Size", "Date", "Time", "Action"};
const QList<int> kRightAligned{3};

qsizetype shownLength(const QString& text) { return common::shownText(text).size(); }

// The longest shown text of each column, without making the rows: the rows of one folder share its location
// and action, the widest size is that of the largest or the smallest, and the dates and times are made once
// per minute by the texts.
QList<qsizetype> widthsOf(const scrubline::ResultList& results, const scrubline::ResultTexts& texts) {
    QList<qsizetype> widths(kColumns.size(), 0);
    if (results.isEmpty())
        return widths;
    const scrubline::FoundFolder* lastFolder = nullptr;
    qint64 smallest = results.at(0).size;
    qint64 largest = smallest;
    for (int row = 0; row < results.count(); ++row) {
        const scrubline::ResultItem& item = results.at(row);
        const qsizetype name = shownLength(item.Name);
        widths[0] = std::max(widths[0], name);
        // A shown name as long as the name has no escape, nor has its extension.
        const QStringView ext = item.ext();
        widths[1] = std::max(widths[1], name == item.Name.size() ? ext.size() : shownLength(ext.toString()));
        if (item.folder.data() != lastFolder) {
            lastFolder = item.folder.data();
            widths[2] = std::max(widths[2], shownLength(texts.location(item)));
            if (item.action == scrubline::FoundAction::Other)
                widths[6] = std::max(widths[6], shownLength(item.actionText()));
        }
        smallest = std::min(smallest, item.size);
        largest = std::max(largest, item.size);
        widths[4] = std::max(widths[4], shownLength(texts.date(item.modified)));
        widths[5] = std::max(widths[5], shownLength(texts.time(item.modified)));
        if (item.action != scrubline::FoundAction::Other)
            widths[6] = std::max(widths[6], shownLength(item.actionText()));
    }
    widths[3] = std::max(shownLength(texts.size(smallest)), shownLength(texts.size(largest)));
    return widths;
}

// The rows are made as they are printed: a run's list is never copied whole, nor its texts.
RowSource rowsOf(const scrubline::ResultList& results, const scrubline::ResultTexts& texts) {
    return RowSource{results.count(),
                     [&results, &texts](qsizetype row) {
                         const scrubline::ResultItem& item = results.at(int(row));
                         return QStringList{item.Name,
                                            item.ext().toString(),
                                            texts.location(item),
                                            texts.size(item.size),
                                            texts.date(item.modified),
                                            texts.time(item.modified),
                                            item.actionText()};
                     },
                     [&results, &texts] { return widthsOf(results, texts); }};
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
