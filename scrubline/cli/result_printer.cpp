#include "scrubline/cli/result_printer.h"

#include "scrubline/search/result_list.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <array>

namespace cli {

namespace {

constexpr std::array<const char*, 7> kColumns{"Name", "Ext", "Location", "Size", "Date", "Time", "Action"};

std::array<QString, 7> cellsOf(const scrubline::ResultItem& item) {
    return {item.Name, item.Ext, item.Location, item.Size, item.Date, item.Time, item.Action};
}

// A cell of a text or TSV row: a control character or line separator written as \xHH or \uHHHH, so that a
// name holding a tab or a line break keeps its row on one line. A listed name never holds a backslash, so
// the escape cannot be mistaken for part of a name.
QString escaped(const QString& cell) {
    QString out;
    out.reserve(cell.size());
    for (QChar c : cell) {
        const QChar::Category category = c.category();
        if (category != QChar::Other_Control && category != QChar::Separator_Line &&
            category != QChar::Separator_Paragraph) {
            out += c;
        } else if (c.unicode() < 0x100) {
            out += QStringLiteral("\\x%1").arg(c.unicode(), 2, 16, QLatin1Char('0'));
        } else {
            out += QStringLiteral("\\u%1").arg(c.unicode(), 4, 16, QLatin1Char('0'));
        }
    }
    return out;
}

std::array<QString, 7> printedCellsOf(const scrubline::ResultItem& item) {
    std::array<QString, 7> cells = cellsOf(item);
    for (QString& cell : cells)
        cell = escaped(cell);
    return cells;
}

void printText(QTextStream& out, const scrubline::ResultList& results) {
    std::array<qsizetype, 7> widths{};
    for (std::size_t c = 0; c < kColumns.size(); ++c)
        widths[c] = qsizetype(qstrlen(kColumns[c]));
    for (int row = 0; row < results.count(); ++row) {
        const auto cells = printedCellsOf(results.at(row));
        for (std::size_t c = 0; c < cells.size(); ++c)
            widths[c] = std::max(widths[c], cells[c].size());
    }
    // Size is right-aligned, as in the results list.
    const auto line = [&](const std::array<QString, 7>& cells) {
        QString text;
        for (std::size_t c = 0; c < cells.size(); ++c) {
            if (c > 0)
                text += QStringLiteral("  ");
            text += c == 3 ? cells[c].rightJustified(widths[c]) : cells[c].leftJustified(widths[c]);
        }
        out << text.trimmed() << '\n';
    };
    std::array<QString, 7> header;
    for (std::size_t c = 0; c < kColumns.size(); ++c)
        header[c] = QString::fromLatin1(kColumns[c]);
    line(header);
    for (int row = 0; row < results.count(); ++row)
        line(printedCellsOf(results.at(row)));
}

void printTsv(QTextStream& out, const scrubline::ResultList& results) {
    QStringList header;
    for (const char* column : kColumns)
        header << QString::fromLatin1(column);
    out << header.join(u'\t') << '\n';
    for (int row = 0; row < results.count(); ++row) {
        const auto cells = printedCellsOf(results.at(row));
        out << QStringList(cells.begin(), cells.end()).join(u'\t') << '\n';
    }
}

void printJson(QTextStream& out, const scrubline::ResultList& results, const QString& status) {
    QJsonArray rows;
    for (int row = 0; row < results.count(); ++row) {
        const auto cells = cellsOf(results.at(row));
        QJsonObject object;
        for (std::size_t c = 0; c < cells.size(); ++c)
            object.insert(QString::fromLatin1(kColumns[c]), cells[c]);
        rows.append(object);
    }
    QJsonObject document{{QStringLiteral("results"), rows}, {QStringLiteral("status"), status}};
    out << QJsonDocument(document).toJson(QJsonDocument::Indented);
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
        printText(out, results);
        out << status << '\n';
        break;
    case ResultFormat::Tsv:
        printTsv(out, results);
        out << status << '\n';
        break;
    case ResultFormat::Json:
        printJson(out, results, status);
        break;
    }
    out.flush();
}

}  // namespace cli
