#pragma once

#include <span>
#include <string_view>

#include "cli/command_context.h"
#include "cli/command_options.h"

namespace kalorvis {

// One command of kalorvis-archive: its name, its synopsis and one line of
// help (Polish), and the function that runs it. A command throws UsageError
// or CommandError, or returns its exit code.
struct Command {
    std::string_view name;
    std::string_view synopsis;
    std::string_view summary;
    int (*run)(CommandContext& context);
    // The command's options: the program's own (--archive, -v) are told
    // apart from them anywhere on the line, before or after the command.
    std::span<const OptionRule> options;
};

// Every command, in the order the help lists them. A new command is a file
// cli/command_<name>.cpp with its run function and one row in the table.
std::span<const Command> commandTable();

int runDownloadCommand(CommandContext& context);
int runImportCommand(CommandContext& context);
int runExportCommand(CommandContext& context);
int runStatsCommand(CommandContext& context);
int runGapsCommand(CommandContext& context);
int runConflictsCommand(CommandContext& context);
int runCheckCommand(CommandContext& context);
int runExcursionsCommand(CommandContext& context);
int runReportCommand(CommandContext& context);
int runBackupCommand(CommandContext& context);
int runWatchCommand(CommandContext& context);
int runRoomsCommand(CommandContext& context);
int runHeldCommand(CommandContext& context);
int runAssignCommand(CommandContext& context);

}  // namespace kalorvis
