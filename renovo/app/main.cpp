/*
 * Starts the updater. Help and version options are answered first. A command line that begins with
 * "--" then runs in the terminal, and any other runs in the update window. Both paths read
 * settings from hive files in the default configuration folder, and both run the check through an
 * UpdateCheck built from the curl client, the installer store and that registry. In the terminal,
 * --set and --settings touch only the registry. Any other request runs a TerminalCheck whose done
 * signal ends the event loop with its status. Exceptions that escape an event handler are reported
 * by reportQuietError instead of ending the process.
 */
#include "common/posix/hive_file_registry.h"
#include "common/program_info.h"
#include "common/standard_options.h"
#include "common/shown_text.h"
#include "renovo/command_line.h"
#include "renovo/curl_http_client.h"
#include "renovo/installer_store.h"
#include "renovo/terminal_check.h"
#include "renovo/ui/main_window.h"
#include "renovo/update_check.h"

#include <QApplication>
#include <QCoreApplication>
#include <QScreen>

#include <cstdio>
#include <memory>

namespace {

// Errors that escape an event handler stop that handler and are written to standard error only.
template <typename Base>
class QuietApplication final : public Base {
public:
    QuietApplication(int& argc, char** argv) : Base(argc, argv) {}

    // Returning false marks the event as not handled; the event loop keeps running after the
    // report.
    bool notify(QObject* receiver, QEvent* event) override {
        try {
            return Base::notify(receiver, event);
        } catch (const std::exception& problem) {
            renovo::reportQuietError(QString::fromLocal8Bit(problem.what()));
            return false;
        }
    }
};

// Notices from loading are reported and the loaded settings are kept; if loading throws,
// default-constructed settings are returned so the updater can still run.
renovo::UpdaterSettings loadSettings(common::Registry& registry) {
    try {
        QStringList notices;
        renovo::UpdaterSettings settings = renovo::UpdaterSettings::load(registry, &notices);
        for (const QString& notice : notices)
            renovo::reportQuietError(notice);
        return settings;
    } catch (const std::exception& problem) {
        renovo::reportQuietError(QString::fromLocal8Bit(problem.what()));
        return {};
    }
}

// Returns the process exit status: 2 for a value that problemWith rejects, so nothing is written,
// 1 when storing throws, and 0 once stored.
int setValue(common::Registry& registry, const QString& name, const QString& given) {
    // Blanks around a pasted value are not part of it.
    const QString value = given.trimmed();
    const QString problem = renovo::UpdaterSettings::problemWith(name, value);
    if (!problem.isEmpty()) {
        std::fprintf(stderr, "renovo: %s\n", common::shownText(problem).toLocal8Bit().constData());
        return 2;
    }
    try {
        renovo::UpdaterSettings::store(registry, name, value);
    } catch (const std::exception& problem) {
        renovo::reportQuietError(QString::fromLocal8Bit(problem.what()));
        return 1;
    }
    return 0;
}

// The request is parsed before any Qt application exists, so bad arguments exit with 2 without
// starting Qt.
int runTerminal(int argc, char** argv, const QStringList& arguments) {
    QString problem;
    const auto request = renovo::parseTerminalRequest(arguments, problem);
    if (!request) {
        std::fprintf(stderr, "renovo: %s (see renovo --help)\n", common::shownText(problem).toLocal8Bit().constData());
        return 2;
    }
    QuietApplication<QCoreApplication> app(argc, argv);
    common::HiveFileRegistry registry(common::HiveFileRegistry::defaultConfigDir());
    // parseTerminalRequest returns Set only with exactly two positionals, so both indexes below
    // exist.
    if (request->mode == renovo::TerminalRequest::Mode::Set)
        return setValue(registry, request->positionals[0], request->positionals[1]);
    if (request->mode == renovo::TerminalRequest::Mode::Settings) {
        for (const QString& line : loadSettings(registry).lines())
            std::printf("%s\n", common::shownText(line).toLocal8Bit().constData());
        return 0;
    }
    renovo::CurlHttpClient http;
    renovo::InstallerStore store(renovo::InstallerStore::defaultFolder());
    // Only the positionals make the invocation, so option words never become the product name or
    // version.
    renovo::UpdateCheck check({http, store, registry}, renovo::Invocation::fromArguments(request->positionals),
                              loadSettings(registry));
    renovo::TerminalCheck terminal(check, store, request->install, stdout);
    // Queued, so exit runs inside the event loop; an exit call made before exec starts would not
    // end it.
    QObject::connect(&terminal, &renovo::TerminalCheck::done, &app, [](int status) { QCoreApplication::exit(status); },
                     Qt::QueuedConnection);
    terminal.start();
    return QCoreApplication::exec();
}

// The first argument does not start with "--" here, so the whole command line is the product and
// version.
int runWindow(int argc, char** argv, const QStringList& arguments) {
    QuietApplication<QApplication> app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Renovo!"));
    QApplication::setApplicationDisplayName(QStringLiteral("Renovo!"));
    QApplication::setApplicationVersion(QString::fromLatin1(common::kUpdaterVersion));
    common::HiveFileRegistry registry(common::HiveFileRegistry::defaultConfigDir());
    renovo::CurlHttpClient http;
    renovo::InstallerStore store(renovo::InstallerStore::defaultFolder());
    renovo::UpdateCheck check({http, store, registry}, renovo::Invocation::fromArguments(arguments),
                              loadSettings(registry));
    renovo::TForm1 window(check);
    // Centred on the primary screen when there is one; otherwise the window keeps its default
    // place.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        window.move(screen->availableGeometry().center() - window.rect().center());
    window.show();
    return QApplication::exec();
}

}  // namespace

int main(int argc, char** argv) {
    const QStringList arguments = common::argumentsOf(argc, argv);
    // The product name never begins with "-": such a first argument is an option.
    const common::StandardOptions options(QStringLiteral("renovo"), QStringLiteral("Renovo"),
                                          QString::fromLatin1(common::kUpdaterVersion), renovo::helpText());
    // When answer returns a status, such as after printing help, the process exits with it before
    // any application is built.
    if (const std::optional<int> status =
            options.answer(arguments, {QStringLiteral("--check"), QStringLiteral("--install"), QStringLiteral("--set"),
                                       QStringLiteral("--settings")}))
        return *status;
    if (renovo::wantsTerminal(arguments))
        return runTerminal(argc, argv, arguments);
    return runWindow(argc, argv, arguments);
}
