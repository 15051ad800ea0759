#pragma once

#include "scrubline/cli/result_printer.h"

#include <QList>
#include <QStringList>
#include <QJsonArray>
#include <QTextStream>
#include <functional>

namespace cli {

// Rows of text cells under their column titles: aligned text (the columns in rightAligned set to the
// right), tab-separated values with a title line, or a JSON array of objects keyed by the titles.
struct Table {
    QStringList columns;
    QList<int> rightAligned;
    QList<QStringList> rows;
};

// Rows made one at a time while they are printed, so that a long list is never copied whole.
struct RowSource {
    qsizetype count = 0;
    std::function<QStringList(qsizetype)> row;
    // The longest shown cell (see common::shownText) of each column, where the source tells it without
    // making every row; unset, the aligned text makes every row twice, once to measure it.
    std::function<QList<qsizetype>()> widths;
};

void printTableText(QTextStream& out, const Table& table);
void printTableTsv(QTextStream& out, const Table& table);
QJsonArray tableJson(const Table& table);

void printTableText(QTextStream& out, const QStringList& columns, const QList<int>& rightAligned, const RowSource& rows);
void printTableTsv(QTextStream& out, const QStringList& columns, const RowSource& rows);
QJsonArray tableJson(const QStringList& columns, const RowSource& rows);

}  // namespace cli
