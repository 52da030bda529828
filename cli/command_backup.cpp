// backup: a consistent copy of the archive while other programs may write.
#include "archive/archive.h"
#include "cli/command_options.h"
#include "cli/command_table.h"

namespace kalorvis {

int runBackupCommand(CommandContext& context) {
    const ParsedOptions options = parseOptions(context.args, {});
    expectOperands(options, 1, 1);
    const std::string& target = options.operands.front();
    const Archive archive(context.archivePath, Archive::Mode::ReadOnly);
    archive.backupTo(target);
    context.say("Kopia archiwum " + archive.path() + " zapisana w " + target + ".");
    return kExitOk;
}

}  // namespace kalorvis
