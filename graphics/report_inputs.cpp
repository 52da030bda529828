#include "graphics/report_inputs.h"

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
    data.gaps = findGaps(data.samples);
    data.figures = periodFigures(data.samples);
    data.days = dailyExtremes(data.samples);
    // Whole, however the period cuts them.
    data.excursions = excursionsOfPeriod([&](const Period& p) { return archive.samples(p); },
                                         period, settings.limits);
    data.outside = timeOutside(data.samples, settings.limits);
    data.acknowledgements = archive.acknowledgements();
    return data;
}

}  // namespace kalorvis
