#include "scrubline/ui/result_table_model.h"

#include "scrubline/search/result_list.h"
#include "scrubline/search/smart_compare.h"
#include "scrubline/ui/file_icon_provider.h"

#include <QHash>

#include <algorithm>
#include <numeric>
#include <vector>

namespace scrubline {

ResultTableModel::ResultTableModel(ResultList& list, const FileIconProvider& icons, QObject* parent)
    : SortableTableModel(columnSpecs(), parent), m_list(list), m_icons(icons) {
    connect(&m_list, &ResultList::rowsAboutToBeInserted, this,
            [this](int first, int last) { beginInsertRows(QModelIndex(), first, last); });
    connect(&m_list, &ResultList::rowsInserted, this, [this] {
        endInsertRows();
        Q_EMIT rowsChangedInBulk();
    });
    connect(&m_list, &ResultList::rowsAboutToBeRemoved, this,
            [this](int first, int last) { beginRemoveRows(QModelIndex(), first, last); });
    connect(&m_list, &ResultList::rowsRemoved, this, [this] { endRemoveRows(); });
    connect(&m_list, &ResultList::aboutToReset, this, [this] { beginResetModel(); });
    connect(&m_list, &ResultList::resetDone, this, [this] {
        endResetModel();
        Q_EMIT rowsChangedInBulk();
    });
    // The list does not say where each row went, so a new order is shown as a reset.
    connect(&m_list, &ResultList::layoutAboutToChange, this, [this] { beginResetModel(); });
    connect(&m_list, &ResultList::layoutChanged, this, [this] { endResetModel(); });
}

QList<ColumnSpec> ResultTableModel::columnSpecs() {
    const Qt::Alignment left = Qt::AlignLeft;
    const Qt::Alignment right = Qt::AlignRight;
    return {
        {QStringLiteral("Name"), left, QStringLiteral("ColumnA0"), 140},
        {QStringLiteral("Ext"), left, QStringLiteral("ColumnA5"), 40},
        {QStringLiteral("Location"), left, QStringLiteral("ColumnA1"), 170},
        {QStringLiteral("Size"), right, QStringLiteral("ColumnA2"), 80},
        {QStringLiteral("Date"), right, QStringLiteral("ColumnA3"), 60},
        {QStringLiteral("Time"), right, QStringLiteral("ColumnA4"), 60},
        {QStringLiteral("Action"), Qt::AlignHCenter, QStringLiteral("ColumnA6"), 50},
    };
}

const QString& ResultTableModel::field(const ResultItem& item, int column) {
    switch (column) {
    case 0:
        return item.Name;
    case 1:
        return item.Ext;
    case 2:
        return item.Location;
    case 3:
        return item.Size;
    case 4:
        return item.Date;
    case 5:
        return item.Time;
    default:
        return item.Action;
    }
}

int ResultTableModel::rowCount(const QModelIndex& parent) const { return parent.isValid() ? 0 : m_list.count(); }

QString ResultTableModel::cellText(int row, int column) const { return field(m_list.at(row), column); }

QIcon ResultTableModel::rowIcon(int row) const { return m_icons.fileIcon(m_list.at(row).Name); }

void ResultTableModel::sortRows(int column, bool ascending, const SmartCompare& compare) {
    // Each distinct text is read and ranked once. The rows then sort by the rank of their text, found
    // by the address of the text's characters: equal addresses hold equal texts, and moving a row
    // keeps the address, so the lookup needs no hashing of the text itself.
    QHash<QString, int> indexOf;
    std::vector<QString> texts;
    QHash<const QChar*, int> textOfData;
    for (int row = 0; row < m_list.count(); ++row) {
        const QString& text = field(m_list.at(row), column);
        if (textOfData.contains(text.constData()))
            continue;
        auto found = indexOf.constFind(text);
        if (found == indexOf.constEnd()) {
            found = indexOf.insert(text, int(texts.size()));
            texts.push_back(text);
        }
        textOfData.insert(text.constData(), found.value());
    }
    std::vector<SmartCompare::Key> keys;
    keys.reserve(texts.size());
    for (const QString& text : texts)
        keys.push_back(compare.key(text));
    std::vector<int> order(texts.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&keys](int a, int b) { return SmartCompare::compare(keys[a], keys[b]) < 0; });
    std::vector<int> rankOfText(texts.size());
    int rank = 0;
    for (size_t i = 0; i < order.size(); ++i) {
        if (i > 0 && SmartCompare::compare(keys[order[i - 1]], keys[order[i]]) != 0)
            ++rank;
        rankOfText[order[i]] = rank;
    }
    QHash<const QChar*, int> rankOf;
    rankOf.reserve(textOfData.size());
    for (auto it = textOfData.constBegin(); it != textOfData.constEnd(); ++it)
        rankOf.insert(it.key(), rankOfText[it.value()]);
    m_list.sort([&rankOf, column, ascending](const ResultItem& a, const ResultItem& b) {
        const int ra = rankOf.value(field(a, column).constData());
        const int rb = rankOf.value(field(b, column).constData());
        return ascending ? ra < rb : ra > rb;
    });
}

}  // namespace scrubline
