#pragma once

#include "scrubline/model/cleanup_entry.h"
#include "scrubline/model/entry_choices.h"

#include <QDialog>
#include <QRect>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QToolButton;

namespace common {
class FileSystem;
}

namespace scrubline {

class NumberBox;
class ReachGuard;
class SetupTableModel;
class WizardDialogs;

// What the entry wizard gets from the main window.
struct EntryWizardHost {
    SetupTableModel& entries;        // the rows of LVSetup
    std::optional<int> selectedRow;  // the first selected row, if any
    bool addMode;                    // MyGlobals.AddMode: true appends a row, false rewrites the selected one
    QRect mainFrame;                 // the main window's position and size
    bool flatButtons;                // the check of Office97Buttons
    const common::FileSystem& files;
    WizardDialogs& dialogs;
    std::function<void(int number)> showHelp;
    const ReachGuard* reachGuard = nullptr;  // asks before a rule that reaches too far is stored
};

// The entry wizard: a welcome step, five input steps and a summary; Finish writes one row of the setup
// list, Cancel writes nothing.
class TForm2 : public QDialog {
    Q_OBJECT

public:
    TForm2(EntryWizardHost host, QWidget* parent);

    int WizardStep = 0;

    void NextBtnClick(QObject* sender);
    void Button1Click();
    void EditFileChange();
    void CBAgeChange();
    void CBSizeChange();
    void ExplorerButton1Click();
    void ExplorerButton2Click();
    void HelpBtnClick();

    // What the controls hold, as the entry's choices.
    EntryChoices choices() const;

protected:
    void showEvent(QShowEvent* event) override;

private:
    void FormShow();
    void loadRow(const EntryChoices& choices);
    void showStep();
    void applyLongForm();
    // The entry Finish writes: the controls' texts, except that a field whose controls still give what
    // they gave when the row was loaded keeps the stored text (which the controls may not be able to show).
    CleanupEntry entryToWrite() const;
    // Stored values the wizard rewrites by itself, one line each, for the summary.
    QStringList rewriteNotes() const;
    // Why the entry Finish writes reaches too far (ReachGuard); nullopt when it does not.
    std::optional<QString> reachWarning() const;
    // The Windows form of a chosen host path; a warning and nullopt when it has none.
    std::optional<QString> chosenLocation(const QString& hostPath);
    QString startFolder() const;
    QWidget* addPanel(const QString& name);

    EntryWizardHost m_host;
    bool m_loading = false;
    bool m_opened = false;
    bool m_locationEdited = false;        // typed or browsed by the user
    std::optional<CleanupEntry> m_stored;  // the row loaded into the controls
    CleanupEntry m_asLoaded;               // what the controls gave right after loading it

    QLabel* AddCopyLabel;
    QPlainTextEdit* Memo1;
    QWidget *Panel1, *Panel2, *Panel3, *Panel4, *Panel5;
    QLineEdit* EditFile;
    QToolButton* ExplorerButton1;
    QCheckBox* LnkCB;
    QLineEdit* EditLoc;
    QToolButton* ExplorerButton2;
    QCheckBox* CBIncSubDir;
    QComboBox *CBAge, *CBSize, *CBByte;
    NumberBox *EditAge, *EditSize;
    QLabel* DaysLabel;
    QRadioButton *RecycleRadio, *DeleteRadio, *ArchiveRadio;
    QRadioButton *BootupRadio, *ManualRadio, *BootManRadio, *NoneRadio;
    QFrame* Bevel1;
    QPushButton *HelpBtn, *BackBtn, *NextBtn, *CancelBtn;
};

}  // namespace scrubline
