#pragma once

#include <functional>
#include <span>
#include <vector>

#include "archive/acknowledgement_match.h"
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
    WallMinute last = 0;             // its last sample outside
    // Known from a live alarm alone (watch/live_excursions.h): no archived
    // sample shows it; start and end are the alarm's, last is its end.
    bool liveOnly = false;

    ExcursionSpan span() const { return {start, end, above}; }
};

// Samples in time order, one per minute.
std::vector<Excursion> findExcursions(std::span<const ArchivedSample> samples,
                                      const Limits& limits);

// Samples of a period of the archive (both ends included, an absent end
// open), in time order.
using SampleFetch = std::function<std::vector<ArchivedSample>(const Period&)>;

// The excursions of a period, each whole however the period cuts it: found
// on the period's samples and, on each side, on the samples before and after
// it for as long as a run outside a limit goes on, so an excursion keeps its
// true start, end, extreme and length, and one long enough overall counts
// even where its part inside the period is shorter than the delay. Those
// with a sample outside within the period, in time order.
std::vector<Excursion> excursionsOfPeriod(const SampleFetch& fetch, const Period& period,
                                          const Limits& limits);
// Whether an excursion has a sample outside within the period.
bool excursionTouches(const Excursion& excursion, const Period& period);
// Which of its samples outside lie beyond the period's ends.
struct BeyondPeriod {
    bool before = false;
    bool after = false;
    bool any() const { return before || after; }
};
BeyondPeriod excursionBeyond(const Excursion& excursion, const Period& period);

// The excursions' spans, for matching their acknowledgements.
std::vector<ExcursionSpan> spansOf(std::span<const Excursion> excursions);

// A new acknowledgement of an excursion, written now, with the excursion's
// span and the limits in force; the caller fills who and what.
Acknowledgement acknowledgementOf(const Excursion& excursion, const Limits& limits,
                                  std::int64_t writtenAtUtc);

// Minutes spent above and below the limits by the excursions' rule's runs
// (every run outside, whatever its length), ten minutes a sample.
struct TimeOutside {
    std::int64_t aboveMinutes = 0;
    std::int64_t belowMinutes = 0;
};
TimeOutside timeOutside(std::span<const ArchivedSample> samples, const Limits& limits);

}  // namespace kalorvis
