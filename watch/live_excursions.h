#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "archive/archive_types.h"
#include "watch/excursions.h"

namespace kalorvis {

// The excursions of a period with the live alarms: a live alarm of a limit
// that is the same excursion as one found in the samples (sameExcursion,
// watch/log_findings.h) is that one, one entry; any other is an excursion
// of its own (liveOnly), from its start to its end (to nowMinute while it
// lasts) as local minutes, its minutes as long as it really lasted (across a
// change of summer or winter time too), with its extreme and limit, listed, acknowledged
// and printed as the others are. Silences are no excursions. Those touching
// the period, in time order.
// How a list marks an excursion known from a live alarm alone.
inline constexpr const char* kLiveOnlyMark = "alarm na żywo, bez pomiarów w archiwum";

std::vector<Excursion> withLiveAlarms(std::vector<Excursion> found,
                                      std::span<const AlarmRecord> alarms, const Period& period,
                                      WallMinute nowMinute);

}  // namespace kalorvis
