/*
 * A message box that always shows its text literally.
 */
#include "scrubline/ui/plain_message_box.h"

namespace scrubline {

PlainMessageBox::PlainMessageBox(Icon icon, const QString& title, const QString& text, StandardButtons buttons,
                                 QWidget* parent)
    : QMessageBox(icon, title, QString(), buttons, parent) {
    // The format is set before the text so the text is never read as markup.
    setTextFormat(Qt::PlainText);
    setText(text);
}

}  // namespace scrubline
