#pragma once

#include <string>
#include <vector>

#include "archive/archive.h"
#include "graphics/report_document.h"
#include "graphics/site_report_document.h"
#include "model/wall_time.h"

namespace kalorvis {

// Gathers a report's data for a period from the archive: its samples,
// conflicts, gaps, figures, daily extremes, the excursions by the limits of
// the settings' first room with their acknowledgements, all of the archive's
// room `room` (one the archive does not have: a room without records). The
// period must have both ends. Throws ArchiveError as the archive does.
ReportData gatherReportData(const Archive& archive, WallMinute from, WallMinute to,
                            const ProgramSettings& settings, const std::string& port,
                            WallMinute madeAt, RoomId room = kFirstRoom);

// One room of a site's report: what it is called, its settings (limits), the
// port its recorder is on, and the archive's room its records are in.
struct SiteRoom {
    std::string shown;
    RoomSettings settings;
    std::string port;
    RoomId archiveRoom = kFirstRoom;
};

// The site's report data: for each room, its report's data as
// gatherReportData gives it with that room's settings first (named as shown).
SiteReportData gatherSiteReportData(const Archive& archive, WallMinute from, WallMinute to,
                                    const ProgramSettings& settings,
                                    const std::vector<SiteRoom>& rooms, WallMinute madeAt);

}  // namespace kalorvis
