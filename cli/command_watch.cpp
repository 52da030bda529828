// watch: the live watch without a window, until SIGTERM (a systemd service).
#include <unistd.h>

#include <string>
#include <vector>

#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/watch_service.h"

namespace kalorvis {

int runWatchCommand(CommandContext& context) {
    const ParsedOptions options = parseOptions(context.args, {});
    expectOperands(options, 0, 0);
    // This program holds Qt Gui for the report, which alone takes more memory
    // than the whole watch: the watch runs as the program without it. The
    // process stays the same one (systemd's main process).
    const std::string program = watchServiceProgram();
    if (!program.empty()) {
        std::vector<char*> argv{const_cast<char*>("kalorvis-archive watch"),
                                const_cast<char*>("--archive"),
                                const_cast<char*>(context.archivePath.c_str()), nullptr};
        ::execv(program.c_str(), argv.data());
    }
    // Without it (or when it cannot start), the same watch runs here.
    return runWatchService(context.archivePath);
}

}  // namespace kalorvis
