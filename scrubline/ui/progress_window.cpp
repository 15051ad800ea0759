#include "scrubline/ui/progress_window.h"

#include "scrubline/ui/file_label.h"
#include "scrubline/ui/main_window_controls.h"
#include "scrubline/ui/progress_animation.h"

#include <QKeyEvent>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>

namespace scrubline {
namespace {

const QString kTwelveBlanks = QString(12, u' ');

}  // namespace

TForm3::TForm3(MainWindowControls& mainWindow, QWidget* parent)
    // A dialog frame with a close box and no minimise or maximise button (see the entry wizard).
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                          Qt::WindowStaysOnTopHint),
      m_mainWindow(mainWindow)
{
    setObjectName(QStringLiteral("Form3"));
    setWindowTitle(QStringLiteral("Searching for..."));
    setModal(false);
    setFixedSize(373, 135);
    setCursor(Qt::WaitCursor);
    // The controls are placed by pixel, so the text keeps a pixel height too.
    QFont smallFont = font();
    smallFont.setPixelSize(11);
    setFont(smallFont);

    // Created first, so it comes first in the tab order.
    Button1 = new QPushButton(QStringLiteral("Cancel"), this);
    Button1->setObjectName(QStringLiteral("Button1"));
    Button1->setGeometry(302, 101, 59, 23);
    Button1->setDefault(true);
    connect(Button1, &QPushButton::clicked, this, &TForm3::Button1Click);

    Animate1 = new ProgressAnimation(this);
    Animate1->setObjectName(QStringLiteral("Animate1"));
    Animate1->setGeometry(8, 0, 48, 50);

    Label3 = new QLabel(kTwelveBlanks, this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->setTextFormat(Qt::PlainText);
    Label3->setGeometry(8, 64, 353, 14);

    Status = new TFileLabel(this);
    Status->setObjectName(QStringLiteral("Status"));
    Status->setGeometry(8, 80, 353, 13);

    ProgressBar1 = new QProgressBar(this);
    ProgressBar1->setObjectName(QStringLiteral("ProgressBar1"));
    ProgressBar1->setGeometry(8, 101, 286, 13);
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);
    ProgressBar1->setTextVisible(false);

    Label2 = new QLabel(kTwelveBlanks, this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setTextFormat(Qt::PlainText);
    Label2->setGeometry(8, 120, 286, 14);
}

QPoint TForm3::centredOver(const QRect& mainFrame, const QSize& size)
{
    // Integer division truncates toward zero, also when the main window is the smaller one.
    return {mainFrame.left() + (mainFrame.width() - size.width()) / 2,
            mainFrame.top() + (mainFrame.height() - size.height()) / 2};
}

void TForm3::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Restoring a minimised window is no new show.
    if (!event->spontaneous())
        FormShow();
}

void TForm3::hideEvent(QHideEvent* event)
{
    QDialog::hideEvent(event);
    if (!event->spontaneous())
        FormHide();
}

void TForm3::keyPressEvent(QKeyEvent* event)
{
    // Escape stops the work; it never closes the window as a dialog's Escape would.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        m_mainWindow.EBAbortClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

void TForm3::FormShow()
{
    Label2->clear();
    Animate1->setKind(ProgressAnimation::FindFile);
    Animate1->play();
    m_mainWindow.disableDisposalCommands();
    m_mainWindow.SetMainControls(false);
    setWindowTitle(QStringLiteral("Searching for..."));
    Animate1->setVisible(true);
    move(centredOver(m_mainWindow.windowFrame(), frameGeometry().size()));
    ProgressBar1->setRange(0, 100);
    ProgressBar1->setValue(0);

    const QString panel1 = m_mainWindow.statusPanel1Text();
    if (panel1 == QLatin1String("Adding to archive...")) {
        setWindowTitle(QStringLiteral("Archiving..."));
        Animate1->setKind(ProgressAnimation::CopyFiles);
        Animate1->play();
    }
    if (panel1 == QLatin1String("Extracting files...")) {
        setWindowTitle(QStringLiteral("Extracting..."));
        Animate1->setKind(ProgressAnimation::CopyFile);
        Animate1->play();
    }
    Button1->setFocus();
}

void TForm3::FormHide()
{
    Animate1->stop();
    m_mainWindow.SetMainControls(true);
}

void TForm3::Button1Click()
{
    m_mainWindow.EBAbortClick();
}

}  // namespace scrubline
