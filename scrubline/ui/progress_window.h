#pragma once

#include <QDialog>

class QLabel;
class QProgressBar;
class QPushButton;

namespace scrubline {

class MainWindowControls;
class ProgressAnimation;
class TFileLabel;

// The one progress window of the cleaner, for searching, archiving and extracting. Callers show it
// (not modally) when their work starts, set its lines as the work goes on, and hide it at the end.
// While shown it stays on top and keeps the main window's panels and menus disabled; Cancel, Enter and
// Escape stop the work through the main window.
class TForm3 : public QDialog {
    Q_OBJECT

public:
    explicit TForm3(MainWindowControls& mainWindow, QWidget* parent = nullptr);

    QLabel* label3() const { return Label3; }  // what is being worked on
    TFileLabel* status() const { return Status; }  // the current path
    QProgressBar* progressBar1() const { return ProgressBar1; }
    QLabel* label2() const { return Label2; }  // the phase of the work
    QPushButton* button1() const { return Button1; }
    ProgressAnimation* animate1() const { return Animate1; }

    // Where the window goes over a main window with that outer rectangle, for a window of `size`.
    static QPoint centredOver(const QRect& mainFrame, const QSize& size);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void FormShow();
    void FormHide();
    void Button1Click();

    MainWindowControls& m_mainWindow;
    ProgressAnimation* Animate1;
    QLabel* Label3;
    TFileLabel* Status;
    QProgressBar* ProgressBar1;
    QPushButton* Button1;
    QLabel* Label2;
};

}  // namespace scrubline
