// export: the samples of a period as the CSV of the chart window's export.
#include <vector>

#include "archive/archive.h"
#include "cli/command_options.h"
#include "cli/command_table.h"
#include "model/tenths.h"
#include "model/wall_time.h"
#include "report/atomic_file_writer.h"
#include "report/csv_export.h"

namespace kalorvis {

int runExportCommand(CommandContext& context) {
    static constexpr OptionRule kOptions[] = {{"--from", 0}, {"--to", 0}, {"--output", 'o'}};
    const ParsedOptions options = parseOptions(context.args, kOptions);
    expectOperands(options, 0, 0);
    const Period period = readPeriod(options);

    const Archive archive(context.archivePath, Archive::Mode::ReadOnly);
    const std::vector<ArchivedSample> samples = archive.samples(period);
    std::vector<DatedSample> dated;
    dated.reserve(samples.size());
    for (const ArchivedSample& sample : samples) {
        // Tenths of a degree are words of the recorder, ten-thousandths apart.
        dated.push_back({timeAtMinutes(sample.minute), tenthsToTemperature(sample.tenths)});
    }
    if (const std::string* file = options.value("--output")) {
        // Whole or not at all: an existing file is replaced only once the new
        // one is complete.
        switch (writeWholeFile(*file, csvText(dated))) {
            case WriteFailure::None:
                break;
            case WriteFailure::CannotCreate:
                throw CommandError("nie można utworzyć pliku " + *file);
            case WriteFailure::ShortWrite:
                throw CommandError("nie udało się zapisać całego pliku " + *file +
                                   " (brak miejsca na dysku?)");
        }
    } else {
        context.out << csvText(dated);
    }
    return kExitOk;
}

}  // namespace kalorvis
