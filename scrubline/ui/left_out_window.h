#pragma once

#include <QDialog>
#include <QStringList>

class QLabel;
class QPlainTextEdit;

namespace scrubline {

// The full list of what the last cleanup run left out, beside the main window (not modal).
class LeftOutWindow : public QDialog {
    Q_OBJECT

public:
    explicit LeftOutWindow(QWidget* parent = nullptr);

    // lines: one omission each; where: the log file that holds them, or why there is none.
    void showList(const QStringList& lines, const QString& where);

private:
    QLabel* m_where = nullptr;
    QPlainTextEdit* m_list = nullptr;
};

}  // namespace scrubline
