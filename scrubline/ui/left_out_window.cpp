/*
 * A dialog that is not modal, showing a selectable label above a read-only, unwrapped text list.
 * showList replaces both texts and brings the window forward, so calling it again on an open
 * window refreshes it in place.
 */
#include "scrubline/ui/left_out_window.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace scrubline {

LeftOutWindow::LeftOutWindow(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("LeftOutWindow"));
    setWindowTitle(QStringLiteral("Left Out of the Last Run"));
    setModal(false);
    auto* layout = new QVBoxLayout(this);
    m_where = new QLabel(this);
    m_where->setObjectName(QStringLiteral("LeftOutWhere"));
    m_where->setTextFormat(Qt::PlainText);  // the log's place is a path, shown as written
    m_where->setWordWrap(true);
    // The log's place can be selected and copied, though not edited.
    m_where->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_list = new QPlainTextEdit(this);
    m_list->setObjectName(QStringLiteral("LeftOutList"));
    m_list->setReadOnly(true);
    m_list->setAccessibleName(QStringLiteral("Left out"));
    // Lines keep their own breaks; long paths scroll sideways instead of wrapping.
    m_list->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The Close button's rejected signal closes the dialog.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::close);
    layout->addWidget(m_where);
    // Stretch 1 gives the list every pixel of height the label and buttons leave.
    layout->addWidget(m_list, 1);
    layout->addWidget(buttons);
    resize(560, 320);
}

void LeftOutWindow::showList(const QStringList& lines, const QString& where) {
    m_where->setText(where);
    // One line per omission; an empty list shows an empty box.
    m_list->setPlainText(lines.join(QLatin1Char('\n')));
    show();
    raise();
    activateWindow();
}

}  // namespace scrubline
