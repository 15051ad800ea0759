#pragma once

#include "scrubline/cli/cli_context.h"

#include <QString>
#include <QStringList>

namespace common {
class RegistryError;
}

namespace cli {

// A command's messages on standard error, each after "scrubline-cli COMMAND: ", together with the exit
// status that goes with each kind.
class CliReporter {
public:
    CliReporter(CliContext& context, const char* command);

    // Bad arguments: the message, and after a blank line the command's usage text when one is given.
    int usageError(const QString& message, const char* usage = nullptr) const;
    // The command could not do its work.
    int failure(const QString& message) const;
    // The registry failed: its text, with the detail in parentheses when there is one.
    int registryFailure(const common::RegistryError& error) const;
    // What the command found and dealt with on its way, such as damaged settings kept aside; one a line,
    // each text once however often it is met (both hives of a refused folder give the same).
    void notices(const QStringList& texts) const;

private:
    QTextStream& m_err;
    const QString m_prefix;
    mutable QStringList m_told;
};

}  // namespace cli
