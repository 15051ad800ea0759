#pragma once

#include <QStringList>
#include <QTextStream>

namespace cli {

// Exit statuses of every command.
// ExitBusy is sysexits' EX_TEMPFAIL: another run held the lock and the caller asked not to wait.
enum ExitCode { ExitOk = 0, ExitFailure = 1, ExitUsage = 2, ExitBusy = 75 };

// What a command gets from the front end: its own arguments and the two output streams.
struct CliContext {
    QStringList args;  // after the command name
    QTextStream& out;
    QTextStream& err;
};

// One terminal command.
struct CliCommand {
    const char* name;
    const char* summary;
    int (*run)(CliContext& context);
};

}  // namespace cli
