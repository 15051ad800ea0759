#include "scrubline/cli/cli_commands.h"

namespace cli {

int runDrives(CliContext& context) {
    context.err << "scrubline-cli drives: not available yet\n";
    return ExitFailure;
}

}  // namespace cli
