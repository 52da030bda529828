// import: saved report files into the archive, each whole or not at all.

#include "archive/archive.h"
#include "archive/archive_messages.h"
#include "cli/archive_command.h"
#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/merge_alarms.h"
#include "cli/room_choice.h"
#include "platform/clock.h"
#include "platform/error_log.h"
#include "report/bounded_file_reader.h"
#include "report/file_failure_text.h"
#include "report/report_file.h"

namespace kalorvis {

namespace {

std::string readReportFile(const std::string& path) {
    // A FIFO or a device would block or never end: only regular files.
    BoundedRead read = readFileBounded(path, kPaneCapacity, BoundedRead::Accept::RegularFilesOnly);
    if (read.status != BoundedRead::Status::Ok) throw importReadError(read);
    return std::move(read.bytes);
}

}  // namespace

int runImportCommand(CommandContext& context) {
    const ParsedOptions options = parseOptions(context.args, {});
    expectOperands(options, 1, options.operands.size());
    const ProgramSettings settings = readSettings(context).settings;
    Archive archive(context.archivePath);
    tellMigration(context, archive);
    const ChosenRoom chosen = chooseRoom(context, settings, archive);
    const RoomId room = writableRoomOf(archive, chosen);
    const BeforeMerge before = beforeMerge(archive, room);
    int failed = 0;
    for (const std::string& path : options.operands) {
        try {
            if (archive.isOwnFile(path)) throw CommandError(kArchiveItselfText);
            const std::string bytes = readReportFile(path);
            const auto counts =
                archive.importReportFile(path, bytes, SystemClock{}.utcSeconds(), room);
            context.say(path + ": " +
                        (counts ? mergeCountsText(*counts) : "zaimportowany już wcześniej"));
        } catch (const UserError& error) {
            // One file's failure stops neither the others nor the archive.
            context.err << errorLine(kArchiveProgramName, path + ": " + error.oneLine());
            ++failed;
        } catch (const std::exception& error) {
            context.err << errorLine(kArchiveProgramName, path + ": " + error.what());
            ++failed;
        }
    }
    // Once for all the files: an excursion spread over two of them is one.
    raiseAfterMerge(context, settings, chosen, archive, before, false);
    if (failed > 0) {
        throw CommandError("nie zaimportowano plików: " + std::to_string(failed) + " z " +
                           std::to_string(options.operands.size()));
    }
    return kExitOk;
}

}  // namespace kalorvis
