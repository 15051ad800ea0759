/*
 * Prints a table as space-aligned text or as tab-separated values, or builds it as a JSON array.
 * The Table overloads wrap their rows in a RowSource that reads rows by index, so every format
 * ends up in the RowSource versions. Text and TSV output escape each row cell with shownText,
 * while JSON keeps cells as they are and leaves titles unescaped.
 */
#include "scrubline/cli/table_printer.h"

#include "common/shown_text.h"

#include <QJsonObject>

#include <algorithm>

namespace cli {

namespace {

// The lambda holds the table by reference, so the source must not outlive the table. widths is
// left unset, so aligned text builds each row twice.
RowSource sourceOf(const Table& table) {
    return RowSource{table.rows.size(), [&table](qsizetype row) { return table.rows.at(row); }, {}};
}

// Cells are measured after escaping, exactly as they are printed, so the widths match the output.
QStringList escaped(QStringList cells) {
    for (QString& cell : cells)
        cell = common::shownText(cell);
    return cells;
}

}  // namespace

void printTableText(QTextStream& out, const Table& table) {
    printTableText(out, table.columns, table.rightAligned, sourceOf(table));
}

void printTableTsv(QTextStream& out, const Table& table) { printTableTsv(out, table.columns, sourceOf(table)); }

QJsonArray tableJson(const Table& table) { return tableJson(table.columns, sourceOf(table)); }

// The column list sets how many cells a line has: a row's extra cells are dropped and missing ones
// print as empty.
void printTableText(QTextStream& out, const QStringList& columns, const QList<int>& rightAligned, const RowSource& rows) {
    // The widths first, then the lines: without the source's widths each row is made twice rather than
    // every row held at once.
    QList<qsizetype> widths;
    for (const QString& column : columns)
        widths << column.size();
    // With widths from the source, only columns present in both lists are widened, and a title
    // still wins when it is longer.
    if (rows.widths) {
        const QList<qsizetype> cells = rows.widths();
        for (qsizetype c = 0; c < widths.size() && c < cells.size(); ++c)
            widths[c] = std::max(widths[c], cells[c]);
    } else {
        for (qsizetype r = 0; r < rows.count; ++r) {
            const QStringList row = escaped(rows.row(r));
            for (qsizetype c = 0; c < widths.size(); ++c)
                widths[c] = std::max(widths[c], row.value(c).size());
        }
    }
    // rightAligned holds column indexes; an index past the last column has no effect.
    QList<bool> right(widths.size(), false);
    for (qsizetype c = 0; c < widths.size(); ++c)
        right[c] = rightAligned.contains(c);
    // One line's text, its room kept from line to line; the padding is written into it, not made per cell.
    QString text;
    const auto line = [&](const QStringList& cells) {
        text.clear();
        for (qsizetype c = 0; c < widths.size(); ++c) {
            if (c > 0)
                text.append(QLatin1String("  "));
            const QStringView cell = c < cells.size() ? QStringView(cells[c]) : QStringView();
            // A cell longer than its width gets no padding instead of a negative amount. For
            // example, a width of 4 and a cell of 6 characters give a padding of 0.
            const qsizetype padding = std::max<qsizetype>(widths[c] - cell.size(), 0);
            if (right[c])
                text.resize(text.size() + padding, QLatin1Char(' '));
            text.append(cell);
            if (!right[c])
                text.resize(text.size() + padding, QLatin1Char(' '));
        }
        // Only the padding of the last column goes: an empty first cell keeps its place.
        qsizetype end = text.size();
        while (end > 0 && text.at(end - 1) == QLatin1Char(' '))
            --end;
        out << QStringView(text).left(end) << '\n';
    };
    // The title line uses the same widths as the rows, and its titles are not escaped.
    line(columns);
    for (qsizetype r = 0; r < rows.count; ++r)
        line(escaped(rows.row(r)));
}

// TSV titles are joined as they are, and each row prints all of its own cells, even if it has more
// or fewer cells than there are titles.
void printTableTsv(QTextStream& out, const QStringList& columns, const RowSource& rows) {
    out << columns.join(u'\t') << '\n';
    for (qsizetype r = 0; r < rows.count; ++r) {
        const QStringList row = rows.row(r);
        for (qsizetype c = 0; c < row.size(); ++c) {
            if (c > 0)
                out << '\t';
            out << common::shownText(row.at(c));
        }
        out << '\n';
    }
}

// Each row becomes an object keyed by the titles. A missing cell becomes an empty string and an
// extra cell is dropped. With duplicate titles, the later cell replaces the earlier one under that
// key.
QJsonArray tableJson(const QStringList& columns, const RowSource& rows) {
    QJsonArray array;
    for (qsizetype r = 0; r < rows.count; ++r) {
        const QStringList row = rows.row(r);
        QJsonObject object;
        for (qsizetype c = 0; c < columns.size(); ++c)
            object.insert(columns[c], row.value(c));
        array.append(object);
    }
    return array;
}

}  // namespace cli
