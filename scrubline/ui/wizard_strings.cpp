/*
 * Loads the wizard's table of ids and texts from a resource file on first use, and answers lookups
 * from it.
 */
#include "scrubline/ui/wizard_strings.h"

#include <QFile>
#include <QHash>

namespace scrubline {

namespace {

// "id<TAB>text" lines.
QHash<int, QString> loadTable() {
    QHash<int, QString> table;
    QFile file(QStringLiteral(":/strings/wizard.txt"));
    if (!file.open(QIODevice::ReadOnly))
        return table;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const qsizetype tab = line.indexOf(QLatin1Char('\t'));
        // A line without a tab, or one that begins with a tab, is skipped. An id that is not a
        // number reads as 0, and a repeated id keeps its last text.
        if (tab > 0)
            table.insert(line.left(tab).toInt(), line.mid(tab + 1));
    }
    return table;
}

}  // namespace

QString wizardString(int id) {
    // The table is read once, on the first call. If the resource is missing the table stays empty,
    // and every id then gives an empty string.
    static const QHash<int, QString> table = loadTable();
    return table.value(id);
}

}  // namespace scrubline
