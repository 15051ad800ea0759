#pragma once

#include "common/autostart.h"
#include "common/drive_map.h"
#include "common/registry.h"

#include <QString>

namespace scrubline {

// "Run At Windows Boot": the value "Scrubline" under HKEY_LOCAL_MACHINE's Run key holds the
// cleaner's path in Windows form and its start-up switch, unquoted; beside it an autostart entry
// starts the cleaner (its host path) the same way at login. Failures throw common::RegistryError; a failed write leaves
// neither the value nor the autostart entry behind.
class StartupRegistration {
public:
    StartupRegistration(common::Registry& registry, common::Autostart& autostart, QString executablePath);

    // "Software\Microsoft\Windows\CurrentVersion\Run" under HKEY_LOCAL_MACHINE, value "Scrubline".
    static QString runKey();
    static QString valueName();

    // The menu item's click: registers when unchecked, unregisters when checked. Returns the new check mark.
    bool toggle(bool checked);
    void enable();
    void disable();

private:
    // The program as a Windows path through the drive map ("C:\usr\bin\scrubline.exe"), followed by " -a".
    QString runValue(const common::DriveMap& drives) const;

    common::Registry& m_registry;
    common::Autostart& m_autostart;
    QString m_executablePath;
};

}  // namespace scrubline
