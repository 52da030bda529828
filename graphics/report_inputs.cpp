#include "graphics/report_inputs.h"

#include "model/wall_time.h"
#include "watch/live_excursions.h"

namespace kalorvis {

ReportData gatherReportData(const Archive& archive, WallMinute from, WallMinute to,
                            const ProgramSettings& settings, const std::string& port,
                            WallMinute madeAt, RoomId room) {
    ReportData data;
    data.from = from;
    data.to = to;
    data.madeAt = madeAt;
    data.settings = settings;
    data.port = port;
    const Period period{from, to};
    data.samples = archive.samples(period, room);
    data.conflicts = archive.conflicts(period, room);
    data.figures =
        periodFigures(data.samples, period, knownUntilMinute(archive.lastReceivedUtc(room)));
    data.gaps = data.figures.gaps;
    data.liveWatchHundredths = liveWatchHundredths(archive.watchPeriods(room), data.figures.span);
    data.days = dailyExtremes(data.samples, from, to);
    // Whole, however the period cuts them; values outside the sensor's range
    // are no temperatures: listed, never judged.
    // With the live alarms: one entry where the samples show the same one.
    data.excursions =
        withLiveAlarms(excursionsOfPeriod([&](const Period& p) { return archive.samples(p, room); },
                                          period, settings.firstRoom().limits),
                       archive.alarms(room), period, madeAt);
    data.outside = timeOutside(temperaturesOnly(data.samples), settings.firstRoom().limits);
    data.acknowledgements = archive.acknowledgements(room);
    return data;
}

SiteReportData gatherSiteReportData(const Archive& archive, WallMinute from, WallMinute to,
                                    const ProgramSettings& settings,
                                    const std::vector<SiteRoom>& rooms, WallMinute madeAt) {
    SiteReportData site;
    site.from = from;
    site.to = to;
    site.madeAt = madeAt;
    site.siteName = settings.siteName;
    for (const SiteRoom& room : rooms) {
        // The room's report is the report of a site whose first room it is,
        // named as the site shows it (a site of one room: as it is named).
        ProgramSettings own = settings;
        own.rooms = {room.settings};
        if (rooms.size() > 1) own.firstRoom().name = room.shown;
        site.rooms.push_back({room.shown, gatherReportData(archive, from, to, own, room.port,
                                                           madeAt, room.archiveRoom)});
    }
    return site;
}

}  // namespace kalorvis
