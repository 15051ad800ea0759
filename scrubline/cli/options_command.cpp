/*
 * Implements the options command. With no arguments it prints the stored switches, with set it
 * changes one of four named switches, and with boot it registers or unregisters the start-up run
 * and records that in Boot. Every argument is checked before the settings store is opened, so a
 * bad argument never reaches stored settings. Changes go through changeSettings with a lambda, and
 * a registry error from loading or changing becomes the registry failure exit.
 */
#include "scrubline/cli/cli_commands.h"
#include "scrubline/cli/cli_environment.h"
#include "scrubline/cli/command_line.h"
#include "scrubline/cli/cli_reporter.h"

#include "common/posix/xdg_autostart.h"
#include "scrubline/model/settings_store.h"
#include "scrubline/model/startup_registration.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <optional>

namespace cli {

namespace {

// Only the exact lower-case words match, so "On" or "1" give nullopt, which runOptions reports as
// a usage error.
std::optional<bool> onOff(const QString& text) {
    if (text == QLatin1String("on"))
        return true;
    if (text == QLatin1String("off"))
        return false;
    return std::nullopt;
}

QString word(bool on) { return on ? QStringLiteral("on") : QStringLiteral("off"); }

// The switches "options set" may change, by their stored names.
bool* switchNamed(scrubline::SettingsModel& settings, const QString& name) {
    // Names match without regard to case, so "confirm" picks Confirm; Boot and Recycle are not
    // listed, so set cannot reach them, and nullptr marks an unknown name.
    if (name.compare(QLatin1String("Confirm"), Qt::CaseInsensitive) == 0)
        return &settings.Confirm;
    if (name.compare(QLatin1String("Save"), Qt::CaseInsensitive) == 0)
        return &settings.Save;
    if (name.compare(QLatin1String("Office97"), Qt::CaseInsensitive) == 0)
        return &settings.Office97;
    if (name.compare(QLatin1String("Notify"), Qt::CaseInsensitive) == 0)
        return &settings.Notify;
    return nullptr;
}

}  // namespace

int runOptions(CliContext& context) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Shows and changes the option switches.\n"
        "  options                      the switches\n"
        "  options set NAME on|off      Confirm, Save, Office97 or Notify (a desktop notification after an\n"
        "                               unattended run)\n"
        "  options boot on|off          registers the cleaner (the program 'scrubline' beside this one) to run\n"
        "                               its start-up entries at login, or removes the registration"));
    addHelpOptions(parser);
    const CliReporter report(context, "options");
    parser.addPositionalArgument(QStringLiteral("command"), QStringLiteral("set or boot"),
                                 QStringLiteral("[set NAME on|off | boot on|off]"));
    if (const std::optional<int> status = parseCommandLine(parser, context, "options"))
        return *status;
    const QStringList args = parser.positionalArguments();
    const QString command = args.value(0);
    std::optional<bool> wanted;
    if (command == QLatin1String("set") && args.size() == 3) {
        // A throwaway model is enough here, since only whether switchNamed returns a pointer
        // matters.
        scrubline::SettingsModel probe;
        if (!switchNamed(probe, args[1]))
            return report.usageError(
                QStringLiteral("unknown switch '%1': use Confirm, Save, Office97 or Notify").arg(args[1]));
        wanted = onOff(args[2]);
    } else if (command == QLatin1String("boot") && args.size() == 2) {
        wanted = onOff(args[1]);
    } else if (!args.isEmpty()) {
        return report.usageError(QStringLiteral("use 'options', 'options set NAME on|off' or 'options boot on|off'"));
    }
    // Reached for set or boot whose last word is neither on nor off; args.last() is that word in
    // both shapes, e.g. "options set Save maybe" names "maybe".
    if (!args.isEmpty() && !wanted)
        return report.usageError(QStringLiteral("'%1' is neither on nor off").arg(args.last()));

    CliEnvironment environment(report);
    scrubline::SettingsStore store = environment.settingsStore();
    QStringList notices;
    try {
        if (args.isEmpty()) {
            const scrubline::SettingsModel settings = store.LoadSettings(&notices);
            report.notices(notices);
            // Recycle is shown for reading only, since switchNamed never returns it and boot only
            // writes Boot.
            context.out << "Confirm   " << word(settings.Confirm) << '\n'
                        << "Save      " << word(settings.Save) << '\n'
                        << "Office97  " << word(settings.Office97) << '\n'
                        << "Notify    " << word(settings.Notify) << '\n'
                        << "Boot      " << word(settings.Boot) << '\n'
                        << "Recycle   " << word(settings.Recycle) << " (read only)\n";
            return ExitOk;
        }
        store.changeSettings(
            [&](scrubline::SettingsModel& settings) {
                if (command == QLatin1String("set")) {
                    *switchNamed(settings, args[1]) = *wanted;
                    return;
                }
                common::XdgAutostart autostart(common::HiveFileRegistry::defaultConfigDir(), QStringLiteral("scrubline"),
                                               QStringLiteral("Scrubline"));
                // The program registered for login is the one named scrubline in this executable's
                // own folder.
                scrubline::StartupRegistration registration(environment.registry(), autostart,
                                                            QCoreApplication::applicationDirPath() +
                                                                QStringLiteral("/scrubline"));
                if (*wanted)
                    registration.enable();
                else
                    registration.disable();
                // Boot is changed only after enable or disable returns, so an exception from
                // either leaves the lambda before the switch changes.
                settings.Boot = *wanted;
            },
            &notices);
        report.notices(notices);
    } catch (const common::RegistryError& error) {
        return report.registryFailure(error);
    }
    return ExitOk;
}

}  // namespace cli
