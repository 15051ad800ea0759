/*
 * Pairs each command name with its summary and the function that runs it, in one table whose order
 * is the order the usage text lists them.
 */
#include "scrubline/cli/cli_commands.h"

#include <array>

namespace cli {

std::span<const CliCommand> commands() {
    // A function-local static is built once, on the first call, and lives until the program ends,
    // so the span returned below never dangles.
    static const std::array table{
        CliCommand{"scan", "run one scanner pass and print its lines", &runScan},
        CliCommand{"drives", "list and change the drive map", &runDrives},
        CliCommand{"entries", "show, add, edit and remove cleanup entries", &runEntries},
        CliCommand{"options", "show and set the option switches and the start-up registration", &runOptions},
        CliCommand{"run", "run the stored cleanup entries and list the files found", &runRun},
        CliCommand{"archives", "list, show, restore from, delete or recycle the archives", &runArchives},
        CliCommand{"stats", "print the disposal totals, or reset them", &runStats},
        CliCommand{"schedule", "clean on a schedule with a systemd user timer, or show the schedule", &runSchedule},
    };
    return table;
}

}  // namespace cli
