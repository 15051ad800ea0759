/*
 * Starts the desktop cleaner. It answers help and version before any display exists, then builds
 * the application object and rejects unknown options. It then builds the registry, drive map, file
 * system, shell, settings, autostart entry, notifier, timer and updater hand-off that the main
 * window uses, and runs the event loop. These objects are locals of main that the window and the
 * hand-off refer to, so they last as long as the loop. An exception that leaves an event handler
 * is shown in an error box through the prompts the application holds, instead of ending the
 * program.
 */
#include "common/clock.h"
#include "common/dbus/dbus_desktop_notifier.h"
#include "common/drive_map.h"
#include "common/locale_info.h"
#include "common/posix/desktop_handler.h"
#include "common/posix/detached_program_starter.h"
#include "common/posix/hive_file_registry.h"
#include "common/posix/host_file_system.h"
#include "common/posix/lnk_shortcut_reader.h"
#include "common/posix/posix_shell.h"
#include "common/posix/systemd_user_timer.h"
#include "common/posix/xdg_autostart.h"
#include "common/private_state_file.h"
#include "common/program_info.h"
#include "common/standard_options.h"
#include "common/time_zone.h"
#include "scrubline/disposal/archive_store.h"
#include "scrubline/model/reach_guard.h"
#include "scrubline/model/settings_store.h"
#include "scrubline/model/startup_registration.h"
#include "scrubline/schedule/cleanup_schedule.h"
#include "scrubline/ui/application_setup.h"
#include "scrubline/ui/main_window.h"
#include "scrubline/ui/updater_hand_off.h"
#include "scrubline/ui/user_prompts.h"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QUrl>

#include <exception>

namespace {

// Errors that escape an event handler are shown; the program and its data stay.
class ScrublineApplication final : public QApplication {
public:
    ScrublineApplication(int& argc, char** argv) : QApplication(argc, argv) {}

    scrubline::UserPrompts* prompts = nullptr;

    // Only std::exception and its subclasses are caught here. Returning false reports the event as
    // not handled. While prompts is still null, a caught error is dropped without being shown.
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return QApplication::notify(receiver, event);
        } catch (const std::exception& error) {
            if (prompts)
                prompts->showError(activeWindow(), scrubline::errorBoxText(QString::fromUtf8(error.what())));
            return false;
        }
    }
};

const char* const kHelp =
    "Usage: scrubline [-a]\n"
    "Finds junk files by an ordered list of cleanup entries (folder, wildcard, age and size conditions, action)\n"
    "and deletes them, moves them to the Trash or archives them in dated zip files, in a window.\n"
    "\n"
    "Options:\n"
    "  -a, -A, /a, /A  start-up run: search with the entries that run at start-up, process every file found\n"
    "                  and close the window (the login autostart entry starts the cleaner so)\n"
    "  -h, --help      print this help and exit\n"
    "      --version   print the version and exit\n"
    "\n"
    "scrubline-cli is the same cleaner for terminals, scripts and timers.\n";

}  // namespace

int main(int argc, char** argv) {
    // Runs first, before any object that may read local times is built.
    common::readTimeZoneOnce();
    const common::StandardOptions options(QStringLiteral("scrubline"), QStringLiteral("Scrubline"),
                                          QString::fromLatin1(common::kCleanerVersion), QString::fromLatin1(kHelp));
    // Answered before the application object exists, so that no display is needed.
    if (const std::optional<int> status = options.answerHelpOrVersion(common::argumentsOf(argc, argv)))
        return *status;
    ScrublineApplication app(argc, argv);
    // Qt has taken out its own options (-platform, -style...) by now.
    if (const std::optional<int> status =
            options.refuseUnknownOption(QApplication::arguments().mid(1), {QStringLiteral("-a"), QStringLiteral("-A")}))
        return *status;
    scrubline::setUpApplication();

    scrubline::MessageBoxPrompts prompts;
    // Set before any window exists, so that an error thrown in a later event handler can be shown.
    app.prompts = &prompts;
    common::HiveFileRegistry registry(common::HiveFileRegistry::defaultConfigDir());
    const common::LocaleInfo locale = common::LocaleInfo::fromSystem();
    const common::SystemClock clock;
    common::DriveMap drives;
    // Loading the drive map may throw. The error is shown, and the run goes on with the
    // default-constructed map. A refusal is shown too, but the loaded map is kept.
    try {
        drives = common::DriveMap::load(registry);
        if (!drives.refusal().isEmpty())
            prompts.showError(nullptr, scrubline::errorBoxText(drives.refusal()));
    } catch (const std::exception& error) {
        prompts.showError(nullptr, scrubline::errorBoxText(QString::fromUtf8(error.what())));
    }
    const common::HostFileSystem fileSystem(drives);
    const common::LnkShortcutReader shortcuts(fileSystem);
    const scrubline::ArchiveStore archives = scrubline::ArchiveStore::inDataFolder(drives);
    // The lambda captures the file system and archive store by reference. Both are locals of main
    // declared above, so they outlive the shell.
    common::PosixShell shell(
        [&fileSystem, &archives](const QString& path) { return archives.hostPathFor(fileSystem, path); });
    scrubline::SettingsStore settings(registry, locale, clock);
    common::XdgAutostart autostart(common::HiveFileRegistry::defaultConfigDir(), QStringLiteral("scrubline"),
                                   QStringLiteral("Scrubline"));
    scrubline::StartupRegistration startup(registry, autostart, QApplication::applicationFilePath());

    common::DBusDesktopNotifier notifier(QStringLiteral("Scrubline"), QStringLiteral("scrubline"));
    common::SystemdUserTimer timer(common::SystemdUserTimer::defaultUnitFolder(), QStringLiteral("scrubline-cleanup"));
    scrubline::CleanupSchedule schedule(timer, QApplication::applicationDirPath() + QStringLiteral("/scrubline-cli"));
    const scrubline::ReachGuard reachGuard(drives, QDir::homePath());

    // The program name is removed, and the rest reaches the window through its services.
    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    scrubline::MainWindowServices services{
        settings, startup, fileSystem, shortcuts, shell, archives, clock, locale, prompts,
        [](const QString& hostPath) { QDesktopServices::openUrl(QUrl::fromLocalFile(hostPath)); }, arguments,
        common::stateFolder(QStringLiteral("scrubline"))};
    // These optional services are set by pointer after the aggregate is built. Their objects are
    // locals that live until main returns.
    services.notifier = &notifier;
    services.schedule = &schedule;
    services.reachGuard = &reachGuard;
    scrubline::TForm1 window(services);
    common::DetachedProgramStarter starter;
    scrubline::MessageBoxHandOffPrompts handOffPrompts;
    // The hand-off is given references to the registry, file system, starter and prompts, all of
    // which outlive it.
    scrubline::UpdaterHandOff handOff({registry, fileSystem, starter, handOffPrompts,
                                       [](const QUrl& link) {
                                           // The && stops early, so a link whose scheme has no
                                           // desktop handler is never opened and the call gives
                                           // false.
                                           return common::hasDesktopHandler(link.scheme()) &&
                                                  QDesktopServices::openUrl(link);
                                       },
                                       QApplication::applicationDirPath(), common::kWithUpdater});
    window.setUpdaterHandOff(&handOff);
    window.show();
    // Returns the event loop's exit code.
    return QApplication::exec();
}
