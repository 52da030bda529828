// held and assign: the downloads kept aside because their samples disagree
// with the room they were offered to (a recorder on another room's port),
// and giving one to the room it belongs to.
#include <stdexcept>
#include <string>

#include "archive/analysis.h"
#include "archive/archive.h"
#include "archive/archive_messages.h"
#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/csv_field.h"
#include "cli/room_choice.h"
#include "model/wall_time.h"

namespace kalorvis {

namespace {

std::string minuteField(const std::optional<WallMinute>& minute) {
    return minute ? isoMinute(*minute) : std::string();
}

}  // namespace

int runHeldCommand(CommandContext& context) {
    const ParsedOptions options = parseOptions(context.args, {});
    expectOperands(options, 0, 0);
    if (context.room) throw UsageError("polecenie „held” nie przyjmuje opcji „--room”");
    const ProgramSettings settings = readSettings(context).settings;
    Archive archive(context.archivePath, Archive::Mode::ReadOnly);
    // One line each: id, the room it was offered to, the port, when it was
    // taken, its samples, their first and last minute, the room it matches.
    std::string text;
    for (const HeldDownload& held : archive.heldDownloads()) {
        text +=
            std::to_string(held.sourceId) + "\t" +
            archiveRoomShownName(archive, held.room, settings) + "\t" + held.port + "\t" +
            isoUtcSecond(held.takenAtUtc) + "\t" + std::to_string(held.sampleCount) + "\t" +
            minuteField(held.first) + "\t" + minuteField(held.last) + "\t" +
            (held.seemsToBelongTo ? archiveRoomShownName(archive, *held.seemsToBelongTo, settings)
                                  : std::string()) +
            "\n";
    }
    context.out << text;
    return kExitOk;
}

int runAssignCommand(CommandContext& context) {
    const ParsedOptions options = parseOptions(context.args, {});
    expectOperands(options, 1, 1);
    const std::string& idText = options.operands.front();
    std::int64_t sourceId = 0;
    try {
        std::size_t used = 0;
        sourceId = std::stoll(idText, &used);
        if (used != idText.size() || sourceId <= 0) throw std::invalid_argument(idText);
    } catch (const std::exception&) {
        throw UsageError("„" + idText +
                         "” nie jest numerem odłożonego pobrania (polecenie „held”)");
    }
    const ProgramSettings settings = readSettings(context).settings;
    Archive archive(context.archivePath);
    tellMigration(context, archive);
    const ChosenRoom chosen = chooseRoom(context, settings, archive);
    const MergeCounts counts =
        archive.assignHeldDownload(sourceId, writableRoomOf(archive, chosen));
    context.say("Pobranie nr " + idText + " dołączono do pomieszczenia „" + chosen.shown +
                "”: " + mergeCountsText(counts));
    return kExitOk;
}

}  // namespace kalorvis
