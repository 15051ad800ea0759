#include "scrubline/cli/table_printer.h"

#include "common/shown_text.h"

#include <QJsonObject>

#include <algorithm>

namespace cli {

namespace {

QList<QStringList> escapedRows(const Table& table) {
    QList<QStringList> rows;
    rows.reserve(table.rows.size());
    for (const QStringList& row : table.rows) {
        QStringList cells;
        for (const QString& cell : row)
            cells << common::shownText(cell);
        rows << cells;
    }
    return rows;
}

}  // namespace

void printTableText(QTextStream& out, const Table& table) {
    const QList<QStringList> rows = escapedRows(table);
    QList<qsizetype> widths;
    for (const QString& column : table.columns)
        widths << column.size();
    for (const QStringList& row : rows) {
        for (qsizetype c = 0; c < widths.size(); ++c)
            widths[c] = std::max(widths[c], row.value(c).size());
    }
    const auto line = [&](const QStringList& cells) {
        QString text;
        for (qsizetype c = 0; c < widths.size(); ++c) {
            if (c > 0)
                text += QStringLiteral("  ");
            text += table.rightAligned.contains(c) ? cells.value(c).rightJustified(widths[c])
                                                   : cells.value(c).leftJustified(widths[c]);
        }
        // Only the padding of the last column goes: an empty first cell keeps its place.
        qsizetype end = text.size();
        while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
            --end;
        out << QStringView(text).left(end) << '\n';
    };
    line(table.columns);
    for (const QStringList& row : rows)
        line(row);
}

void printTableTsv(QTextStream& out, const Table& table) {
    out << table.columns.join(u'\t') << '\n';
    for (const QStringList& row : escapedRows(table))
        out << row.join(u'\t') << '\n';
}

QJsonArray tableJson(const Table& table) {
    QJsonArray rows;
    for (const QStringList& row : table.rows) {
        QJsonObject object;
        for (qsizetype c = 0; c < table.columns.size(); ++c)
            object.insert(table.columns[c], row.value(c));
        rows.append(object);
    }
    return rows;
}

}  // namespace cli
