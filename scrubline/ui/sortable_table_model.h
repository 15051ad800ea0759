#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QList>
#include <QString>

#include <functional>

namespace scrubline {

class SmartCompare;

// Title, alignment and default width of one list column, and the settings value its width is kept in.
struct ColumnSpec {
    QString title;
    Qt::Alignment alignment;
    QString widthValue;
    int defaultWidth;
};

// A list of text rows shown by TEnhListView: column 0 is the row's item text, column k its k-th
// column text. Subclasses hold the rows; sorting is theirs too, so each keeps its own storage order.
class SortableTableModel : public QAbstractTableModel {
    Q_OBJECT

public:
    SortableTableModel(QList<ColumnSpec> columns, QObject* parent);

    const QList<ColumnSpec>& columns() const { return m_columns; }

    int columnCount(const QModelIndex& parent = QModelIndex()) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    virtual QString cellText(int row, int column) const = 0;
    virtual QIcon rowIcon(int row) const = 0;
    // Stable sort of every row by the smart comparison of one column's texts.
    virtual void sortRows(int column, bool ascending, const SmartCompare& compare) = 0;

Q_SIGNALS:
    // Rows were added or replaced in one go: a sorted list sorts itself again.
    void rowsChangedInBulk();

protected:
    // The row order that sorts by column: the permutation, as old row numbers in their new order.
    QList<int> sortedOrder(int column, bool ascending, const SmartCompare& compare) const;
    // Puts the rows into that order with permute(), carrying selection and current row along.
    void reorder(const QList<int>& order, const std::function<void()>& permute);

private:
    QList<ColumnSpec> m_columns;
};

}  // namespace scrubline
