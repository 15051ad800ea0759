#pragma once

#include "scrubline/cli/cli_context.h"

#include <optional>

class QCommandLineParser;

namespace cli {

// The help options of every command: -h and --help, and --help-all (which Qt's parsers know) as a synonym
// left out of the help text.
void addHelpOptions(QCommandLineParser& parser);
bool isHelpOption(const QString& argument);

// Parses a command's arguments with a parser that has the help options. Returns the exit status when the
// command ends here: ExitUsage after bad arguments, ExitOk after printing the help text.
std::optional<int> parseCommandLine(QCommandLineParser& parser, CliContext& context, const char* command);

}  // namespace cli
