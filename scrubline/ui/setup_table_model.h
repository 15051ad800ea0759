#pragma once

#include "scrubline/model/cleanup_entry.h"
#include "scrubline/ui/sortable_table_model.h"

namespace scrubline {

class FileIconProvider;

// The cleanup entries as the setup list shows them: Path as the item text, then the seven other
// fields in their stored forms. The order on screen is the entry order that runs and is saved.
class SetupTableModel final : public SortableTableModel {
    Q_OBJECT

public:
    SetupTableModel(const FileIconProvider& icons, QObject* parent);

    static QList<ColumnSpec> columnSpecs();

    const QList<CleanupEntry>& entries() const { return m_entries; }
    void setEntries(const QList<CleanupEntry>& entries);
    void append(const CleanupEntry& entry);
    void replace(int row, const CleanupEntry& entry);
    // Any order; each row at most once.
    void removeRows(QList<int> rows);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QString cellText(int row, int column) const override;
    QIcon rowIcon(int row) const override;
    void sortRows(int column, bool ascending, const SmartCompare& compare) override;

private:
    QList<CleanupEntry> m_entries;
    const FileIconProvider& m_icons;
};

// The rows of the archive contents list: Name, Ext, Size, Comp., Date, Time, Path, as texts.
class ZipTableModel final : public SortableTableModel {
    Q_OBJECT

public:
    explicit ZipTableModel(const FileIconProvider& icons, QObject* parent);

    static QList<ColumnSpec> columnSpecs();

    const QList<QStringList>& rows() const { return m_rows; }
    void setRows(const QList<QStringList>& rows);

    int rowCount(const QModelIndex& parent = QModelIndex()) const override;
    QString cellText(int row, int column) const override;
    QIcon rowIcon(int row) const override;
    void sortRows(int column, bool ascending, const SmartCompare& compare) override;

private:
    QList<QStringList> m_rows;
    const FileIconProvider& m_icons;
};

}  // namespace scrubline
