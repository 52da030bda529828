#include "graphics/report_inputs.h"

#include "model/wall_time.h"
#include "watch/live_excursions.h"

namespace kalorvis {

ReportData gatherReportData(const Archive& archive, WallMinute from, WallMinute to,
                            const ProgramSettings& settings, const std::string& port,
                            WallMinute madeAt) {
    ReportData data;
    data.from = from;
    data.to = to;
    data.madeAt = madeAt;
    data.settings = settings;
    data.port = port;
    const Period period{from, to};
    data.samples = archive.samples(period);
    data.conflicts = archive.conflicts(period);
    data.figures = periodFigures(data.samples, period, knownUntilMinute(archive.lastReceivedUtc()));
    data.gaps = data.figures.gaps;
    data.liveWatchHundredths = liveWatchHundredths(archive.watchPeriods(), data.figures.span);
    data.days = dailyExtremes(data.samples, from, to);
    // Whole, however the period cuts them; values outside the sensor's range
    // are no temperatures: listed, never judged.
    // With the live alarms: one entry where the samples show the same one.
    data.excursions =
        withLiveAlarms(excursionsOfPeriod([&](const Period& p) { return archive.samples(p); },
                                          period, settings.firstRoom().limits),
                       archive.alarms(), period, madeAt);
    data.outside = timeOutside(temperaturesOnly(data.samples), settings.firstRoom().limits);
    data.acknowledgements = archive.acknowledgements();
    return data;
}

}  // namespace kalorvis
