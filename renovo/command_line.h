#pragma once

#include <QString>
#include <QStringList>

#include <optional>

namespace renovo {

// What the two positional arguments, product name and version, make of the updater.
struct Invocation {
    QString heading;      // "Scrubline 3.1", or "Renovo! 1.0" without arguments
    QString versionText;  // "3.1", or "1.0" without arguments

    // arguments: the command line after the program name; a pair of double quotes around an
    // argument is removed, arguments past the second are ignored.
    static Invocation fromArguments(const QStringList& arguments);
};

// The terminal mode: renovo --check [--install] [PRODUCT [VERSION]], or --install alone;
// renovo --set NAME VALUE; renovo --settings.
struct TerminalRequest {
    enum class Mode { Check, Set, Settings };
    Mode mode = Mode::Check;
    bool install = false;
    QStringList positionals;  // PRODUCT and VERSION, or NAME and VALUE
};

// True when the command line asks for the terminal mode (it starts with an option).
bool wantsTerminal(const QStringList& arguments);

// The terminal request, or the message for bad arguments in error.
std::optional<TerminalRequest> parseTerminalRequest(const QStringList& arguments, QString& error);

// What --help prints.
QString helpText();

}  // namespace renovo
