// check: SQLite's own integrity check and the archive's.
#include "archive/archive.h"
#include "cli/command_options.h"
#include "cli/command_table.h"
#include "platform/code_set_text.h"

namespace kalorvis {

int runCheckCommand(CommandContext& context) {
    const ParsedOptions options = parseOptions(context.args, {});
    expectOperands(options, 0, 0);
    const Archive archive(context.archivePath, Archive::Mode::ReadOnly);
    const IntegrityReport report = archive.check();
    if (report.ok()) {
        context.say("Archiwum " + archive.path() + " jest w porządku.");
        return kExitOk;
    }
    // The problems are the output of a failed check.
    for (const std::string& problem : report.problems) {
        context.out << utf8ToCodeSetText(problem + "\n", context.codeSet);
    }
    throw CommandError("archiwum " + archive.path() + " jest uszkodzone (problemy: " +
                       std::to_string(report.problems.size()) + ")");
}

}  // namespace kalorvis
