#include "scrubline/cli/cli_commands.h"

namespace cli {

int runScan(CliContext& context) {
    context.err << "scrubline-cli scan: not available yet\n";
    return ExitFailure;
}

}  // namespace cli
