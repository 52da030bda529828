#pragma once

#include "archive/archive_types.h"
#include "model/wall_time.h"

namespace kalorvis {

// The periods a report is usually asked for, counted back from a moment of
// the recorder's wall clock; each runs from 0:00 of its first day to 23:59
// of its last, both minutes included.
enum class ReportPreset { LastFullDay, LastFullWeek, LastFullMonth };

// Yesterday; the last whole week, Monday to Sunday; the last whole calendar
// month. "Now" itself never falls inside the period.
Period reportPeriod(ReportPreset preset, WallMinute now);

// The local wall clock now, as a WallMinute.
WallMinute localWallMinuteNow();

}  // namespace kalorvis
