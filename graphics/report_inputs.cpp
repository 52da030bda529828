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
    // Values outside the sensor's range are no temperatures: listed, never judged.
    const std::vector<ArchivedSample> temperatures = temperaturesOnly(data.samples);
    data.excursions = findExcursions(temperatures, settings.limits);
    data.outside = timeOutside(temperatures, settings.limits);
    for (Acknowledgement& entry : archive.acknowledgements()) {
        if (period.contains(entry.excursionStart))
            data.acknowledgements.push_back(std::move(entry));
    }
    return data;
}

}  // namespace kalorvis
