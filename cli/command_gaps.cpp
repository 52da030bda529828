// gaps: the holes of more than ten minutes as CSV.
#include <vector>

#include "archive/analysis.h"
#include "archive/archive.h"
#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/csv_field.h"

namespace kalorvis {

int runGapsCommand(CommandContext& context) {
    const ParsedOptions options = parseOptions(context.args, kPeriodOptions);
    expectOperands(options, 0, 0);
    const Period period = readPeriod(options);

    const Archive archive(context.archivePath, Archive::Mode::ReadOnly);
    const std::vector<ArchivedSample> samples = archive.samples(period);
    // from and to are the samples on either side of the hole; minutes the
    // time between them.
    std::string text = "from,to,minutes";
    text += kCsvRecordEnd;
    for (const Gap& gap : findGaps(samples)) {
        text += isoMinute(gap.lastBefore) + "," + isoMinute(gap.firstAfter) + "," +
                std::to_string(gap.minutes());
        text += kCsvRecordEnd;
    }
    context.out << text;
    return kExitOk;
}

}  // namespace kalorvis
