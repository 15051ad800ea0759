#pragma once

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace scrubline {

class ExtractFolders;

// The extract dialog: the folder to extract into (typed, or chosen in a tree of the mapped drives in
// Windows names), the action, and whether to keep the stored paths and overwrite. Extract creates the
// folder, writes "Extracting files..." to the main window's status panel 1 and closes; Cancel changes
// nothing, so the main window extracts only after Extract.
class TDeArchive final : public QDialog {
    Q_OBJECT

public:
    // setStatus(panel, text) writes a status panel of the main window.
    TDeArchive(const QString& archiveFileName, const QString& extrBaseDir, const ExtractFolders& folders,
               std::function<void(int panel, const QString& text)> setStatus,
               std::function<void(const QString& text)> showError, const QRect& mainFrame, QWidget* parent);

    QString ExtrBaseDir() const { return m_extrBaseDir; }
    QString extrBaseHostPath() const { return m_hostPath; }
    int ExtrOptions() const { return m_options; }

    QLineEdit* editDir() const { return EditDir; }
    QTreeWidget* dirTree1() const { return DirTree1; }
    QComboBox* cbAction() const { return CBAction; }
    QCheckBox* chkPath() const { return ChkPath; }
    QCheckBox* chkOverWrite() const { return ChkOverWrite; }
    QPushButton* button1() const { return Button1; }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow(const QString& archiveFileName, const QString& extrBaseDir, const QRect& mainFrame);
    void DirTree1Change();
    void Button1Click();
    void fillChildren(QTreeWidgetItem* item);
    int chosenOptions() const;
    QTreeWidgetItem* openOn(const QString& folder);

    const ExtractFolders& m_folders;
    std::function<void(int, const QString&)> m_setStatus;
    std::function<void(const QString&)> m_showError;
    QString m_extrBaseDir;
    QString m_hostPath;
    int m_options = 0;

    QLabel* Label1;
    QLineEdit* EditDir;
    QTreeWidget* DirTree1;
    QComboBox* CBAction;
    QCheckBox* ChkPath;
    QCheckBox* ChkOverWrite;
    QPushButton* Button1;
    QPushButton* Button2;
};

}  // namespace scrubline
