#pragma once

#include "scrubline/cli/cli_context.h"

#include <optional>

class QCommandLineParser;

namespace cli {

// Parses a command's arguments with a parser that has its help option. Returns the exit status when the
// command ends here: ExitUsage after bad arguments, ExitOk after printing the help text.
std::optional<int> parseCommandLine(QCommandLineParser& parser, CliContext& context, const char* command);

}  // namespace cli
