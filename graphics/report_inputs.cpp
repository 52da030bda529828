/*
 * Reads one period's samples and conflicts from the archive and derives gaps, figures and daily
 * extremes from those same samples, so the parts of a report agree with one another.
 */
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
    // Must come before the analyses below: they work on data.samples, which is empty until here.
    data.samples = archive.samples(period);
    data.conflicts = archive.conflicts(period);
    data.gaps = findGaps(data.samples);
    data.figures = periodFigures(data.samples);
    data.days = dailyExtremes(data.samples);
    data.excursions = findExcursions(data.samples, settings.limits);
    data.outside = timeOutside(data.samples, settings.limits);
    for (Acknowledgement& entry : archive.acknowledgements()) {
        if (period.contains(entry.excursionStart))
            data.acknowledgements.push_back(std::move(entry));
    }
    return data;
}

}  // namespace kalorvis
