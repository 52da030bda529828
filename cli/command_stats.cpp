// stats: the figures of a period, one "key<TAB>value" line each.
#include <cmath>
#include <cstdio>
#include <vector>

#include "archive/analysis.h"
#include "archive/archive.h"
#include "cli/command_options.h"
#include "cli/command_table.h"
#include "model/tenths.h"

namespace kalorvis {

namespace {

// snprintf writes at most 64 bytes with the terminator, so a very long number is cut short instead
// of running past the buffer.
std::string fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// Coverage is cut down, never rounded up: "100.00" only when every slot holds
// a sample.
std::string coverageText(double percent) {
    // 99.996 becomes 9999.6, floor makes that 9999 and the text is 99.99, where plain rounding to
    // two places would give 100.00.
    return fixed(std::floor(percent * 100.0) / 100.0, 2);
}

}  // namespace

// The arguments are checked in full before the archive is opened, so a usage error is reported
// without touching it.
int runStatsCommand(CommandContext& context) {
    const ParsedOptions options = parseOptions(context.args, kPeriodOptions);
    expectOperands(options, 0, 0);
    const Period period = readPeriod(options);

    const Archive archive(context.archivePath, Archive::Mode::ReadOnly);
    const std::vector<ArchivedSample> samples = archive.samples(period);
    std::ostream& out = context.out;
    out << "samples\t" << samples.size() << "\n";
    // The count is already written, so an empty period prints a samples line of 0 and then fails.
    // The figures below need at least one sample: first and last are dereferenced unchecked.
    if (samples.empty()) throw CommandError("w podanym okresie nie ma pomiarów");
    const PeriodFigures f = periodFigures(samples);
    out << "first\t" << isoMinute(*f.first) << "\n"
        << "last\t" << isoMinute(*f.last) << "\n"
        << "min\t" << tenthsText(f.minTenths) << "\n"
        << "min_at\t" << isoMinute(f.minAt) << "\n"
        << "max\t" << tenthsText(f.maxTenths) << "\n"
        << "max_at\t" << isoMinute(f.maxAt) << "\n"
        << "mean\t" << tenthsText(f.meanTenths) << "\n"
        << "mkt\t" << fixed(f.mktCelsius, 2) << "\n"
        << "gaps\t" << f.gaps << "\n"
        << "coverage\t" << coverageText(f.coveragePercent) << "\n";
    return kExitOk;
}

}  // namespace kalorvis
