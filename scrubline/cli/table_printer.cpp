#include "scrubline/cli/table_printer.h"

#include <QJsonObject>

#include <algorithm>

namespace cli {

namespace {

// A cell of a text or TSV row: a control character or line separator written as \xHH or \uHHHH, so that a
// name holding a tab or a line break keeps its row on one line. A listed file name never holds a
// backslash, so the escape cannot be mistaken for part of a name.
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

QList<QStringList> escapedRows(const Table& table) {
    QList<QStringList> rows;
    rows.reserve(table.rows.size());
    for (const QStringList& row : table.rows) {
        QStringList cells;
        for (const QString& cell : row)
            cells << escaped(cell);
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
        out << text.trimmed() << '\n';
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
