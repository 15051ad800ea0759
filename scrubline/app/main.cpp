#include "common/clock.h"
#include "common/dbus/dbus_desktop_notifier.h"
#include "common/drive_map.h"
#include "common/locale_info.h"
#include "common/posix/desktop_handler.h"
#include "common/posix/detached_program_starter.h"
#include "common/posix/hive_registry.h"
#include "common/posix/host_file_system.h"
#include "common/posix/lnk_shortcut_reader.h"
#include "common/posix/posix_shell.h"
#include "common/posix/systemd_user_timer.h"
#include "common/posix/xdg_autostart.h"
#include "common/private_state_file.h"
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

}  // namespace

int main(int argc, char** argv) {
    common::readTimeZoneOnce();
    ScrublineApplication app(argc, argv);
    scrubline::setUpApplication();

    scrubline::MessageBoxPrompts prompts;
    app.prompts = &prompts;
    common::HiveRegistry registry(common::HiveRegistry::defaultConfigDir());
    const common::LocaleInfo locale = common::LocaleInfo::fromSystem();
    const common::SystemClock clock;
    common::DriveMap drives;
    try {
        drives = common::DriveMap::load(registry);
    } catch (const std::exception& error) {
        prompts.showError(nullptr, scrubline::errorBoxText(QString::fromUtf8(error.what())));
    }
    const common::HostFileSystem fileSystem(drives);
    const common::LnkShortcutReader shortcuts(fileSystem);
    const scrubline::ArchiveStore archives = scrubline::ArchiveStore::inDataFolder(drives);
    common::PosixShell shell(
        [&fileSystem, &archives](const QString& path) { return archives.hostPathFor(fileSystem, path); });
    scrubline::SettingsStore settings(registry, locale, clock);
    common::XdgAutostart autostart(common::HiveRegistry::defaultConfigDir(), QStringLiteral("scrubline"),
                                   QStringLiteral("Scrubline"));
    scrubline::StartupRegistration startup(registry, autostart, QApplication::applicationFilePath());

    common::DBusDesktopNotifier notifier(QStringLiteral("Scrubline"), QStringLiteral("scrubline"));
    common::SystemdUserTimer timer(common::SystemdUserTimer::defaultUnitFolder(), QStringLiteral("scrubline-cleanup"));
    scrubline::CleanupSchedule schedule(timer, QApplication::applicationDirPath() + QStringLiteral("/scrubline-cli"));
    const scrubline::ReachGuard reachGuard(drives, QDir::homePath());

    QStringList arguments = QApplication::arguments();
    arguments.removeFirst();
    scrubline::MainWindowServices services{
        settings, startup, fileSystem, shortcuts, shell, archives, clock, locale, prompts,
        [](const QString& hostPath) { QDesktopServices::openUrl(QUrl::fromLocalFile(hostPath)); }, arguments,
        common::stateFolder(QStringLiteral("scrubline"))};
    services.notifier = &notifier;
    services.schedule = &schedule;
    services.reachGuard = &reachGuard;
    scrubline::TForm1 window(services);
    common::DetachedProgramStarter starter;
    scrubline::MessageBoxHandOffPrompts handOffPrompts;
    scrubline::UpdaterHandOff handOff({registry, fileSystem, starter, handOffPrompts,
                                       [](const QUrl& link) {
                                           return common::hasDesktopHandler(link.scheme()) &&
                                                  QDesktopServices::openUrl(link);
                                       },
                                       QApplication::applicationDirPath()});
    window.setUpdaterHandOff(&handOff);
    window.show();
    return QApplication::exec();
}
