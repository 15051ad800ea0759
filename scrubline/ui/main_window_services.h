#pragma once

#include <QString>
#include <QStringList>

#include <functional>

namespace common {
class Clock;
class DesktopNotifier;
class FileSystem;
class LocaleInfo;
class Shell;
class ShortcutReader;
}  // namespace common

namespace scrubline {

class ArchiveStore;
class CleanupSchedule;
class ReachGuard;
class SettingsStore;
class StartupRegistration;
class UserPrompts;

// What the main window works with; every service outlives the window.
struct MainWindowServices {
    SettingsStore& settings;
    StartupRegistration& startup;
    const common::FileSystem& fileSystem;
    const common::ShortcutReader& shortcuts;
    common::Shell& shell;
    const ArchiveStore& archives;
    const common::Clock& clock;
    const common::LocaleInfo& locale;
    UserPrompts& prompts;
    // Opens a file with the desktop's default application; takes the host path.
    std::function<void(const QString& hostPath)> openFile;
    QStringList arguments;  // the command line after the program name
    QString runLogFolder;   // host folder of the last run's log; empty: no log is written
    // Unattended and scheduled cleaning; a null service leaves its feature out.
    common::DesktopNotifier* notifier = nullptr;  // told what the start-up run freed
    CleanupSchedule* schedule = nullptr;          // Options > Clean on a Schedule...
    const ReachGuard* reachGuard = nullptr;       // the wizard asks before storing a rule that reaches too far
};

}  // namespace scrubline
