#pragma once

#include <span>
#include <vector>

#include "archive/archive_types.h"
#include "model/wall_time.h"
#include "watch/limits.h"

namespace kalorvis {

// An excursion found in archived samples: a run of k consecutive samples
// (ten minutes apart, no gap) strictly above the upper limit (or strictly
// below the lower one) with k x 10 minutes at least the delay. It starts at
// its first sample and ends at the first sample back inside, or its last
// sample plus ten minutes where none follows.
struct Excursion {
    bool above = true;
    WallMinute start = 0;
    WallMinute end = 0;
    int minutes = 0;                 // k x 10
    std::int32_t extremeTenths = 0;  // highest above, lowest below
    std::int32_t limitTenths = 0;    // the limit crossed
};

// Samples in time order, one per minute.
std::vector<Excursion> findExcursions(std::span<const ArchivedSample> samples,
                                      const Limits& limits);

// Minutes spent above and below the limits by the excursions' rule's runs
// (every run outside, whatever its length), ten minutes a sample.
struct TimeOutside {
    std::int64_t aboveMinutes = 0;
    std::int64_t belowMinutes = 0;
};
TimeOutside timeOutside(std::span<const ArchivedSample> samples, const Limits& limits);

}  // namespace kalorvis
