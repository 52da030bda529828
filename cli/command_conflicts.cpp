// conflicts: every value of every minute the sources disagree on, as CSV.
#include "archive/analysis.h"
#include "archive/archive.h"
#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/csv_field.h"
#include "cli/room_choice.h"
#include "model/tenths.h"

namespace kalorvis {

int runConflictsCommand(CommandContext& context) {
    const ParsedOptions options = parseOptions(context.args, kPeriodOptions);
    expectOperands(options, 0, 0);
    const Period period = readPeriod(options);

    const ProgramSettings settings = readSettings(context).settings;
    Archive archive(context.archivePath, Archive::Mode::ReadOnly);
    const RoomId room = roomToRead(context, settings, archive).id;
    // One record per value, in the order the values were added: the last of
    // a minute is the one export and stats use.
    std::string text = "time,temperature_c,source,name,added_utc";
    text += kCsvRecordEnd;
    for (const Conflict& conflict : archive.conflicts(period, room)) {
        for (const ConflictValue& value : conflict.values) {
            text += isoMinute(conflict.minute) + "," + tenthsText(value.tenths) + "," +
                    (value.kind == SourceKind::Download ? "download" : "import") + "," +
                    csvField(value.sourceName) + "," + isoUtcSecond(value.addedAtUtc);
            text += kCsvRecordEnd;
        }
    }
    context.out << text;
    return kExitOk;
}

}  // namespace kalorvis
