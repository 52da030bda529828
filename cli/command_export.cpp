// export: the samples of a period as the CSV of the chart window's export.
#include <vector>

#include "archive/archive.h"
#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/room_choice.h"
#include "model/tenths.h"
#include "model/wall_time.h"
#include "report/csv_export.h"
#include "report/file_failure_text.h"

namespace kalorvis {

int runExportCommand(CommandContext& context) {
    const ParsedOptions options = parseOptions(context.args, kExportOptions);
    expectOperands(options, 0, 0);
    const Period period = readPeriod(options);

    const ProgramSettings settings = readSettings(context).settings;
    Archive archive(context.archivePath, Archive::Mode::ReadOnly);
    const RoomId room = roomToRead(context, settings, archive).id;
    const std::vector<ArchivedSample> samples = archive.samples(period, room);
    std::vector<DatedSample> dated;
    dated.reserve(samples.size());
    for (const ArchivedSample& sample : samples) {
        // Tenths of a degree are words of the recorder, ten-thousandths apart.
        dated.push_back({timeAtMinutes(sample.minute), tenthsToTemperature(sample.tenths)});
    }
    const CsvForm form = options.value("--excel") ? CsvForm::PolishSpreadsheet : CsvForm::Standard;
    const std::string* file = options.value("--output");
    if (file == nullptr || *file == "-") {
        context.out << csvText(dated, form);
    } else {
        // Whole or not at all: an existing file is replaced only once the new
        // one is complete; a device such as /dev/null is written in place.
        writeWholeFileOrFail(*file, csvText(dated, form));
    }
    return kExitOk;
}

}  // namespace kalorvis
