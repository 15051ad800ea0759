#pragma once

#include "scrubline/search/result_texts.h"
#include "scrubline/ui/sortable_table_model.h"

namespace scrubline {

class FileIconProvider;
class ResultList;

// The results list as a table: Name, Ext, Location, Size, Date, Time, Action. Shows the rows of a
// ResultList in place; sorting reorders the ResultList itself.
class ResultTableModel final : public SortableTableModel {
    Q_OBJECT

public:
    ResultTableModel(ResultList& list, const FileIconProvider& icons, const common::LocaleInfo& locale,
                     QObject* parent);

    static QList<ColumnSpec> columnSpecs();

    ResultList& list() const { return m_list; }
    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QString cellText(int row, int column) const override;
    QIcon rowIcon(int row) const override;
    void sortRows(int column, bool ascending, const SmartCompare& compare) override;

private:
    ResultList& m_list;
    const FileIconProvider& m_icons;
    // The rows keep numbers; a cell's text is made when the view asks for it.
    ResultTexts m_texts;
};

}  // namespace scrubline
