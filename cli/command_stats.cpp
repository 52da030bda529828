// stats: the figures of a period, one "key<TAB>value" line each.
#include <vector>

#include "archive/analysis.h"
#include "archive/archive.h"
#include "cli/command_options.h"
#include "cli/command_table.h"
#include "cli/room_choice.h"
#include "model/tenths.h"

namespace kalorvis {

namespace {

// What a line says where a figure has nothing to be taken from: no
// temperature in the period, or nothing known of it.
constexpr const char* kNoFigure = "-";

}  // namespace

int runStatsCommand(CommandContext& context) {
    const ParsedOptions options = parseOptions(context.args, kPeriodOptions);
    expectOperands(options, 0, 0);
    const Period period = readPeriod(options);

    const ProgramSettings settings = readSettings(context).settings;
    Archive archive(context.archivePath, Archive::Mode::ReadOnly);
    const RoomId room = roomToRead(context, settings, archive).id;
    const std::vector<ArchivedSample> samples = archive.samples(period, room);
    std::ostream& out = context.out;
    out << "samples\t" << samples.size() << "\n";
    if (samples.empty()) throw CommandError("w podanym okresie nie ma pomiarów");
    const PeriodFigures f =
        periodFigures(samples, period, knownUntilMinute(archive.lastReceivedUtc(room)));
    const bool any = f.temperatures() > 0;
    const auto orNone = [any](const std::string& text) { return any ? text : kNoFigure; };
    out << "out_of_range\t" << f.outOfRange.size() << "\n"
        << "first\t" << isoMinute(*f.first) << "\n"
        << "last\t" << isoMinute(*f.last) << "\n"
        << "min\t" << orNone(tenthsText(f.minTenths)) << "\n"
        << "min_at\t" << orNone(isoMinute(f.minAt)) << "\n"
        << "max\t" << orNone(tenthsText(f.maxTenths)) << "\n"
        << "max_at\t" << orNone(isoMinute(f.maxAt)) << "\n"
        << "mean\t" << orNone(tenthsText(f.meanTenths)) << "\n"
        << "mkt\t" << orNone(mktText(f.mktCelsius, ".")) << "\n"
        << "gaps\t" << f.gaps.size() << "\n"
        << "coverage\t"
        << (f.coverageHundredths ? coverageText(*f.coverageHundredths, ".") : kNoFigure) << "\n";
    // Beside the samples' coverage: how much of the same span a live watch covered.
    const auto watched = liveWatchHundredths(archive.watchPeriods(room), f.span);
    out << "live_watch\t" << (watched ? coverageText(*watched, ".") : kNoFigure) << "\n";
    return kExitOk;
}

}  // namespace kalorvis
