#include "scrubline/ui/user_prompts.h"

#include <QApplication>
#include <QMessageBox>

namespace scrubline {

void MessageBoxPrompts::showError(QWidget* parent, const QString& text) {
    QMessageBox::critical(parent, QApplication::applicationDisplayName(), text);
}

bool MessageBoxPrompts::confirm(QWidget* parent, const QString& question) {
    return QMessageBox::question(parent, QApplication::applicationDisplayName(), question,
                                 QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
}

QString errorBoxText(const QString& text) {
    if (!text.isEmpty() && text.back() > QLatin1Char('.'))
        return text + QLatin1Char('.');
    return text;
}

}  // namespace scrubline
