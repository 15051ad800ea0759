#pragma once

#include "scrubline/cli/cli_context.h"

#include <span>

namespace cli {

int runScan(CliContext& context);
int runDrives(CliContext& context);
int runEntries(CliContext& context);
int runOptions(CliContext& context);
int runStats(CliContext& context);
int runRun(CliContext& context);
int runArchives(CliContext& context);
int runSchedule(CliContext& context);

// Every command in the order the usage text lists them.
std::span<const CliCommand> commands();

}  // namespace cli
