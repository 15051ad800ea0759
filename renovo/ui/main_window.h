#pragma once

#include <QWidget>

#include <array>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace renovo {

class UpdateCheck;
struct UpdaterDisplay;

// The updater's window: the wizard frame (picture, heading, welcome memo, bevel), the proxy
// controls, the three progress steps with their blue dots, the bar and the count label, and the
// buttons "&Renovo!" and "Cancel". It shows the check's display and hands the buttons to it.
class TForm1 : public QWidget {
    Q_OBJECT

public:
    explicit TForm1(UpdateCheck& check, QWidget* parent = nullptr);

    void NextBtnClick();
    void CancelBtnClick();
    void CheckBox1Click();

private:
    void build();
    void showDisplay(const UpdaterDisplay& display);

    UpdateCheck& m_check;
    QLabel* ProgramLabel = nullptr;
    QPlainTextEdit* Memo1 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLabel* ColonLabel = nullptr;
    std::array<QWidget*, 3> m_dots{};
    std::array<QLabel*, 3> m_rows{};
    QProgressBar* ProgressBar1 = nullptr;
    QLabel* Label6 = nullptr;
    QLabel* ProblemLabel = nullptr;
    QPushButton* NextBtn = nullptr;
    QPushButton* CancelBtn = nullptr;
};

}  // namespace renovo
