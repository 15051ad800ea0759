/*
 * Reads the updater's command line. fromArguments makes the first two arguments into a heading and
 * version, and uses the updater's own version when both are empty. wantsTerminal picks the
 * terminal mode only from the first argument. parseTerminalRequest collects options and
 * positionals in one pass, then checks that they form exactly one mode.
 */
#include "renovo/command_line.h"

#include "common/program_info.h"

namespace renovo {

namespace {

// One pair of quotes is removed only when both ends hold one and there are at least two
// characters: "\"3.1\"" gives 3.1, while a lone quote stays as it is.
QString unquoted(QString argument) {
    if (argument.size() >= 2 && argument.startsWith(QLatin1Char('"')) && argument.endsWith(QLatin1Char('"')))
        return argument.mid(1, argument.size() - 2);
    return argument;
}

}  // namespace

Invocation Invocation::fromArguments(const QStringList& arguments) {
    // value returns an empty string past the end of the list, so an empty command line gives both
    // parts empty.
    const QString product = unquoted(arguments.value(0));
    const QString version = unquoted(arguments.value(1));
    Invocation invocation{product + QLatin1Char(' ') + version, version};
    // The heading is a single space only when product and version are both empty, for example with
    // no arguments or with "" "". Product "Scrubline" without a version gives the heading
    // "Scrubline " and an empty version.
    if (invocation.heading == QLatin1String(" ")) {
        invocation.versionText = QString::fromLatin1(common::kUpdaterVersion);
        invocation.heading = QStringLiteral("Renovo! ") + invocation.versionText;
    }
    return invocation;
}

bool wantsTerminal(const QStringList& arguments) {
    // Only the first argument counts: "Scrubline --check" opens the window.
    return !arguments.isEmpty() && arguments.first().startsWith(QLatin1String("--"));
}

// error must be empty on entry, because any text already in it makes the call fail. Options may
// come in any order and may repeat; an unknown "--" word fails at once, and a word with a single
// dash counts as a positional.
std::optional<TerminalRequest> parseTerminalRequest(const QStringList& arguments, QString& error) {
    TerminalRequest request;
    bool check = false;
    bool set = false;
    bool settings = false;
    for (const QString& argument : arguments) {
        if (argument == QLatin1String("--check"))
            check = true;
        else if (argument == QLatin1String("--install"))
            request.install = true;
        else if (argument == QLatin1String("--set"))
            set = true;
        else if (argument == QLatin1String("--settings"))
            settings = true;
        else if (argument.startsWith(QLatin1String("--"))) {
            error = QStringLiteral("unknown option %1").arg(argument);
            return std::nullopt;
        } else
            request.positionals << argument;
    }
    // --install implies a check, so "--check --install" is one mode, while "--set --settings"
    // gives 2 and no mode gives 0, and both of these fail.
    const bool checking = check || request.install;
    if (int(checking) + int(set) + int(settings) != 1)
        error = QStringLiteral("one of --check, --install, --set and --settings is needed");
    else if (set && request.positionals.size() != 2)
        error = QStringLiteral("--set needs a NAME and a VALUE");
    else if (settings && !request.positionals.isEmpty())
        error = QStringLiteral("--settings takes no arguments");
    else if (request.positionals.size() > 2)
        error = QStringLiteral("too many arguments: %1").arg(request.positionals.mid(2).join(QLatin1Char(' ')));
    if (!error.isEmpty())
        return std::nullopt;
    // Set wins over Settings, and Check is left for the rest; the count above allows only one of
    // them.
    request.mode = set ? TerminalRequest::Mode::Set : settings ? TerminalRequest::Mode::Settings : TerminalRequest::Mode::Check;
    return request;
}

QString helpText() {
    return QStringLiteral(
        "Usage: renovo [PRODUCT [VERSION]]\n"
        "  or:  renovo --check [--install] [PRODUCT [VERSION]]\n"
        "  or:  renovo --set NAME VALUE\n"
        "  or:  renovo --settings\n"
        "Checks the update server for a newer PRODUCT than VERSION (without them: for Renovo %1), downloads\n"
        "its installer and verifies its signature. Without options it does so in the update window.\n"
        "\n"
        "Options:\n"
        "      --check     check in the terminal; the installer is downloaded and verified\n"
        "      --install   check in the terminal and start the verified installer\n"
        "      --set NAME VALUE\n"
        "                  store a setting; NAME: Server, \"Public Key\" or \"Installer Size Limit\"\n"
        "      --settings  print the updater's settings\n"
        "  -h, --help      print this help and exit\n"
        "      --version   print the version and exit\n"
        "\n"
        "Exit status: 0 up to date, installer ready or setting stored, 1 failed, 2 bad arguments.\n")
        .arg(QLatin1String(common::kUpdaterVersion));
}

}  // namespace renovo
