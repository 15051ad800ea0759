/*
 * Shows the main window's message boxes and returns the user's answer; each box is modal to parent
 * and titled with the application's display name. errorBoxText prepares the texts of error boxes.
 */
#include "scrubline/ui/user_prompts.h"

#include "scrubline/ui/plain_message_box.h"

#include <QApplication>
#include <QPushButton>
#include <QMessageBox>

namespace scrubline {

void MessageBoxPrompts::showError(QWidget* parent, const QString& text) {
    PlainMessageBox(QMessageBox::Critical, QApplication::applicationDisplayName(), text, QMessageBox::Ok, parent).exec();
}

bool MessageBoxPrompts::confirm(QWidget* parent, const QString& question) {
    return PlainMessageBox(QMessageBox::Question, QApplication::applicationDisplayName(), question,
                           QMessageBox::Yes | QMessageBox::No, parent)
               .exec() == QMessageBox::Yes;
}

int MessageBoxPrompts::choose(QWidget* parent, const QString& question, const QStringList& buttons,
                              int defaultButton) {
    PlainMessageBox box(QMessageBox::Question, QApplication::applicationDisplayName(), question,
                        QMessageBox::NoButton, parent);
    QList<QAbstractButton*> added;
    for (const QString& caption : buttons)
        added.append(box.addButton(caption, QMessageBox::AcceptRole));
    // added.value gives null for an index outside the list. The cast also gives null for a button
    // that is not a push button. Either way the box is left without a default.
    box.setDefaultButton(qobject_cast<QPushButton*>(added.value(defaultButton)));
    box.exec();
    // All buttons share AcceptRole, so the answer is found by position. A box closed without a
    // click gives a null clickedButton, whose index is -1.
    return int(added.indexOf(box.clickedButton()));
}

void MessageBoxPrompts::showMessage(QWidget* parent, const QString& text) {
    // The text names files, which are shown as written.
    QMessageBox box(QMessageBox::Information, QApplication::applicationDisplayName(), text, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText);
    box.exec();
}

QString errorBoxText(const QString& text) {
    // A closing parenthesis sorts before "." and gets no full stop. "Disk full" becomes "Disk
    // full.", and an empty text stays empty.
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        return text + QLatin1Char('.');
    return text;
}

}  // namespace scrubline
