// gaps: where samples are missing in a period, as CSV.
#include <vector>

#include "archive/analysis.h"
#include "archive/archive.h"
#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/csv_field.h"
#include "cli/room_choice.h"

namespace kalorvis {

int runGapsCommand(CommandContext& context) {
    const ParsedOptions options = parseOptions(context.args, kPeriodOptions);
    expectOperands(options, 0, 0);
    const Period period = readPeriod(options);

    const ProgramSettings settings = readSettings(context).settings;
    Archive archive(context.archivePath, Archive::Mode::ReadOnly);
    const RoomId room = roomToRead(context, settings, archive).id;
    const std::vector<ArchivedSample> samples = archive.samples(period, room);
    // from and to are the samples on either side of the hole, or the edge of
    // the period (cut where the archive's knowledge ends) where the hole
    // reaches it; minutes the time between them. The same gaps as stats
    // counts.
    const CountedSpan span =
        countedSpan(samples, period, knownUntilMinute(archive.lastReceivedUtc(room)));
    std::string text = "from,to,minutes";
    text += kCsvRecordEnd;
    for (const Gap& gap : spanGaps(samples, span)) {
        text += isoMinute(gap.lastBefore) + "," + isoMinute(gap.firstAfter) + "," +
                std::to_string(gap.minutes());
        text += kCsvRecordEnd;
    }
    context.out << text;
    return kExitOk;
}

}  // namespace kalorvis
