#pragma once

#include "scrubline/cli/result_printer.h"

#include <QList>
#include <QStringList>
#include <QJsonArray>
#include <QTextStream>

namespace cli {

// Rows of text cells under their column titles: aligned text (the columns in rightAligned set to the
// right), tab-separated values with a title line, or a JSON array of objects keyed by the titles.
struct Table {
    QStringList columns;
    QList<int> rightAligned;
    QList<QStringList> rows;
};

void printTableText(QTextStream& out, const Table& table);
void printTableTsv(QTextStream& out, const Table& table);
QJsonArray tableJson(const Table& table);

}  // namespace cli
