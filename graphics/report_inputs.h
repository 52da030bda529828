#pragma once

#include <string>

#include "archive/archive.h"
#include "graphics/report_document.h"
#include "model/wall_time.h"

namespace kalorvis {

// Gathers a report's data for a period from the archive: its samples,
// conflicts, gaps, figures, daily extremes, the excursions by the settings'
// limits with their acknowledgements. The period must have both ends.
// Throws ArchiveError as the archive does.
ReportData gatherReportData(const Archive& archive, WallMinute from, WallMinute to,
                            const ProgramSettings& settings, const std::string& port,
                            WallMinute madeAt);

}  // namespace kalorvis
