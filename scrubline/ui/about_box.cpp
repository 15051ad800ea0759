/*
 * Builds a dialog that stacks, from top to bottom, a bold product name, the version, the maker, a
 * word-wrapped description and an OK button. It keeps no state once it is built.
 */
#include "scrubline/ui/about_box.h"

#include "common/program_info.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QVBoxLayout>

namespace scrubline {

AboutBox::AboutBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("AboutBox"));
    setWindowTitle(QStringLiteral("About Scrubline"));
    auto* layout = new QVBoxLayout(this);
    auto* title = new QLabel(QStringLiteral("<b>Scrubline</b>"), this);
    title->setObjectName(QStringLiteral("ProductName"));
    // The version text is read from common::kCleanerVersion as Latin-1, so it must be plain ASCII
    // to show correctly.
    auto* version = new QLabel(QStringLiteral("Version %1").arg(QLatin1String(common::kCleanerVersion)), this);
    version->setObjectName(QStringLiteral("Version"));
    auto* maker = new QLabel(QStringLiteral("Velloran Software"), this);
    maker->setObjectName(QStringLiteral("Maker"));
    auto* description = new QLabel(
        QStringLiteral("Finds junk files by your own rules and deletes, recycles or archives them."), this);
    description->setWordWrap(true);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok, this);
    // OK only accepts the dialog; there is no Cancel, and the close box rejects it as usual.
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    // The order of this list is the top-to-bottom order on screen.
    for (QWidget* w : {static_cast<QWidget*>(title), static_cast<QWidget*>(version), static_cast<QWidget*>(maker),
                       static_cast<QWidget*>(description), static_cast<QWidget*>(buttons)})
        layout->addWidget(w);
}

}  // namespace scrubline
