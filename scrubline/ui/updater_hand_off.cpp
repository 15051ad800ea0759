/*
 * Connects the Internet menu to the desktop and to the updater. The prompt class shows the message
 * boxes, and UpdaterHandOff does its work only through the injected HandOffServices. The updater
 * is found through a registry value turned into a host folder, or beside the cleaner when that
 * value is absent. It is started detached only after the user agrees. Mail and home-page links go
 * to openLink, and a box says what to do when no handler takes them.
 */
#include "scrubline/ui/updater_hand_off.h"

#include "common/file_system.h"
#include "common/program_info.h"
#include "common/program_starter.h"
#include "common/registry.h"
#include "scrubline/ui/plain_message_box.h"

#include <QApplication>
#include <QFileInfo>
#include <QMessageBox>

namespace scrubline {

namespace {

const QString kTitle = QStringLiteral("Renovo!");

// A path counts as the updater only when it is a regular file the user may execute; a folder, or a
// file of that name without execute permission, does not.
bool isProgram(const QString& path) {
    const QFileInfo file(path);
    return file.isFile() && file.isExecutable();
}

}  // namespace

void MessageBoxHandOffPrompts::notFound(QWidget* owner) {
    PlainMessageBox box(QMessageBox::NoIcon, kTitle, QStringLiteral("Renovo! not found.  Re-install Scrubline"),
                        QMessageBox::Ok, owner);
    box.exec();
}

bool MessageBoxHandOffPrompts::closeAndCheck(QWidget* owner) {
    PlainMessageBox box(QMessageBox::NoIcon, kTitle, QStringLiteral("Close Scrubline and check for updates?"),
                        QMessageBox::Yes | QMessageBox::No, owner);
    return box.exec() == QMessageBox::Yes;
}

void MessageBoxHandOffPrompts::linkNotOpened(QWidget* owner, const QString& text) {
    // Unlike the other boxes here, this one takes the application's display name as its title and
    // shows an information icon.
    PlainMessageBox box(QMessageBox::Information, QApplication::applicationDisplayName(), text, QMessageBox::Ok,
                        owner);
    box.exec();
}

void MessageBoxHandOffPrompts::updatesFromPackageManager(QWidget* owner) {
    PlainMessageBox box(QMessageBox::Information, kTitle,
                        QStringLiteral("Updates to Scrubline come from the system's package manager."),
                        QMessageBox::Ok, owner);
    box.exec();
}

UpdaterHandOff::UpdaterHandOff(HandOffServices services) : m_services(std::move(services)) {}

QString UpdaterHandOff::updaterProgram() const {
    // The registry value names a folder in Windows form, so it must go through hostPath before a
    // file can be looked for in it.
    const std::optional<QString> folder = m_services.registry.open(common::RegistryRoot::LocalMachine)
                                              ->readText(QStringLiteral("Software\\Velloran Software\\Renovo"),
                                                         QStringLiteral("Path"));
    // Nothing writes "Path" when the programs are installed here: the updater beside the cleaner stands in.
    if (!folder) {
        const QString beside = m_services.ownFolder + QStringLiteral("/renovo");
        return isProgram(beside) ? beside : QString();
    }
    const std::optional<QString> host = m_services.fileSystem.hostPath(*folder);
    // A folder without a host form gives no program, and the cleaner's own folder is not tried in
    // its place.
    if (!host)
        return QString();
    const QString program = *host + QStringLiteral("/renovo");
    return isProgram(program) ? program : QString();
}

void UpdaterHandOff::EMailSupport1Click(QWidget* owner) const {
    if (!m_services.openLink(supportAddress()))
        m_services.prompts.linkNotOpened(
            owner, QStringLiteral("No e-mail program is set up to send the message. Write to %1 from the e-mail "
                                  "program you use.")
                       .arg(supportAddress().path()));
}

void UpdaterHandOff::HomePage1Click(QWidget* owner) const {
    if (!m_services.openLink(homePage()))
        m_services.prompts.linkNotOpened(
            owner, QStringLiteral("No web browser is set up to open the page. Visit %1 in the browser you use.")
                       .arg(homePage().toString()));
}

bool UpdaterHandOff::Renovo1Click(QWidget* owner) {
    // The order matters: a build without the updater answers before any lookup, a missing program
    // is reported before the user is asked, and the updater starts only after Yes.
    if (!m_services.updaterBuilt) {
        m_services.prompts.updatesFromPackageManager(owner);
        return false;
    }
    const QString program = updaterProgram();
    if (program.isEmpty()) {
        m_services.prompts.notFound(owner);
        return false;
    }
    if (!m_services.prompts.closeAndCheck(owner))
        return false;
    // A failure to start is not reported; the cleaner closes all the same.
    m_services.starter.startDetached(program, {QStringLiteral("Scrubline"), QString::fromLatin1(common::kCleanerVersion)},
                                     QFileInfo(program).absolutePath());
    return true;
}

}  // namespace scrubline
