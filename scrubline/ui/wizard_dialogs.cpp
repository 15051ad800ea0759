/*
 * Opens the entry wizard's warning boxes and its file and folder choosers. Each call is modal and
 * returns once the user answers, with no value when a chooser is cancelled.
 */
#include "scrubline/ui/wizard_dialogs.h"

#include "scrubline/ui/plain_message_box.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QMessageBox>

namespace scrubline {

void SystemWizardDialogs::warning(QWidget* parent, const QString& text) {
    PlainMessageBox(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Ok, parent).exec();
}

bool SystemWizardDialogs::question(QWidget* parent, const QString& text) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Warning"), text, QMessageBox::Yes | QMessageBox::No, parent);
    box.setTextFormat(Qt::PlainText);
    // No is the default button, so pressing Enter declines.
    box.setDefaultButton(QMessageBox::No);
    return box.exec() == QMessageBox::Yes;
}

std::optional<QString> SystemWizardDialogs::chooseFile(QWidget* parent, const QString& startFolder) {
    QFileDialog dialog(parent, QStringLiteral("Scrubline Files"), startFolder);
    // The dialog must be Qt's own, because only that one has a QFileSystemModel child whose name
    // filters can be replaced below.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilter(QStringLiteral("All Files (*.*)"));
    // "*.*" means every name, as in a Windows directory search, not only names with a dot.
    if (auto* model = dialog.findChild<QFileSystemModel*>())
        model->setNameFilters({QStringLiteral("*")});
    // A cancelled dialog, or one accepted without a file, gives no value.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

std::optional<QString> SystemWizardDialogs::chooseFolder(QWidget* parent, const QString& startFolder) {
    const QString folder = QFileDialog::getExistingDirectory(
        parent, QStringLiteral("Select the folder where you want to begin the search."), startFolder,
        QFileDialog::ShowDirsOnly | QFileDialog::DontUseNativeDialog);
    // getExistingDirectory returns an empty string on cancel, so an empty string stands for no
    // choice.
    if (folder.isEmpty())
        return std::nullopt;
    return folder;
}

}  // namespace scrubline
