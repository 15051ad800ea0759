#include "scrubline/model/startup_registration.h"

#include <utility>

namespace scrubline {

QString StartupRegistration::runKey() { return QStringLiteral("Software\\Microsoft\\Windows\\CurrentVersion\\Run"); }
QString StartupRegistration::valueName() { return QStringLiteral("Scrubline"); }

namespace {

const QString kStartupSwitch = QStringLiteral("-a");

common::RegistryError autostartFailure(const common::AutostartError& error) {
    return common::RegistryError(QStringLiteral("Failed to set data for '%1'").arg(StartupRegistration::valueName()),
                                 error.text());
}

}  // namespace

StartupRegistration::StartupRegistration(common::Registry& registry, common::Autostart& autostart,
                                         QString executablePath)
    : m_registry(registry), m_autostart(autostart), m_executablePath(std::move(executablePath)) {}

QString StartupRegistration::runValue(const common::DriveMap& drives) const {
    // A Windows program "x.exe" stands for the program x in the same folder. A program outside every
    // drive keeps its host path: the value is only shown, the autostart entry starts the program.
    const std::optional<QString> windowsPath = drives.windowsPath(m_executablePath);
    const QString program = windowsPath ? *windowsPath + QStringLiteral(".exe") : m_executablePath;
    return program + QLatin1Char(' ') + kStartupSwitch;
}

bool StartupRegistration::toggle(bool checked) {
    if (checked)
        disable();
    else
        enable();
    return !checked;
}

void StartupRegistration::enable() {
    auto session = m_registry.open(common::RegistryRoot::LocalMachine);
    // A refused hive takes no Run value, so no autostart entry is made or taken away for it.
    if (!session->refusal().isEmpty())
        throw common::RegistryError(session->refusal());
    common::DriveMap drives;
    drives.readFrom(*session);
    session->createKey(runKey());
    session->writeText(runKey(), valueName(), runValue(drives));
    try {
        m_autostart.install(m_executablePath, {kStartupSwitch});
    } catch (const common::AutostartError& error) {
        throw autostartFailure(error);
    }
    try {
        session->commit();
    } catch (const common::RegistryError&) {
        // Without the Run value the autostart entry would be a registration nobody can see.
        try {
            m_autostart.remove();
        } catch (const common::AutostartError&) {
        }
        throw;
    }
}

void StartupRegistration::disable() {
    auto session = m_registry.open(common::RegistryRoot::LocalMachine);
    session->createKey(runKey());
    session->deleteValue(runKey(), valueName());
    session->commit();
    try {
        m_autostart.remove();
    } catch (const common::AutostartError& error) {
        throw autostartFailure(error);
    }
}

}  // namespace scrubline
