#include "graphics/report_inputs.h"

#include "model/wall_time.h"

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
    data.days = dailyExtremes(data.samples, from, to);
    // Whole, however the period cuts them; values outside the sensor's range
    // are no temperatures: listed, never judged.
    data.excursions = excursionsOfPeriod([&](const Period& p) { return archive.samples(p); },
                                         period, settings.firstRoom().limits);
    data.outside = timeOutside(temperaturesOnly(data.samples), settings.firstRoom().limits);
    data.acknowledgements = archive.acknowledgements();
    return data;
}

}  // namespace kalorvis
