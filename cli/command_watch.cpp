// watch: the live watch without a window, until SIGTERM (a systemd service).
#include <unistd.h>

#include <string>
#include <vector>

#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/room_choice.h"
#include "cli/watch_service.h"
#include "watch/program_settings.h"
#include "watch/room_rules.h"

namespace kalorvis {

int runWatchCommand(CommandContext& context) {
    const ParsedOptions options = parseOptions(context.args, {});
    expectOperands(options, 0, 0);
    // A room that is not there is said now; the watch itself reads the
    // settings again on every SIGHUP.
    if (context.room) {
        const ProgramSettings settings = loadSettings(context.settingsPath).settings;
        if (!roomNamed(settings.rooms, *context.room))
            throw CommandError(noSuchRoomText(*context.room, settings));
    }
    // This program holds Qt Gui for the report, which alone takes more memory
    // than the whole watch: the watch runs as the program without it. The
    // process stays the same one (systemd's main process).
    const std::string program = watchServiceProgram();
    if (!program.empty()) {
        std::vector<char*> argv{const_cast<char*>("kalorvis-archive watch"),
                                const_cast<char*>("--archive"),
                                const_cast<char*>(context.archivePath.c_str())};
        if (context.room) {
            argv.push_back(const_cast<char*>("--room"));
            argv.push_back(const_cast<char*>(context.room->c_str()));
        }
        argv.push_back(nullptr);
        ::execv(program.c_str(), argv.data());
    }
    // Without it (or when it cannot start), the same watch runs here.
    return runWatchService(context.archivePath, context.room);
}

}  // namespace kalorvis
