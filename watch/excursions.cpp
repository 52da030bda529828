#include "watch/excursions.h"

#include <algorithm>

#include "model/wall_time.h"

namespace kalorvis {

namespace {

constexpr WallMinute kSampleSpacingMinutes = 10;

// Runs of samples on one side of one limit, each sample outside strictly;
// a hole of more than ten minutes ends a run.
template <typename Outside, typename Report>
void forEachRun(std::span<const ArchivedSample> samples, Outside outside, Report report) {
    std::size_t i = 0;
    while (i < samples.size()) {
        if (!outside(samples[i].tenths)) {
            ++i;
            continue;
        }
        std::size_t last = i;
        while (last + 1 < samples.size() && outside(samples[last + 1].tenths) &&
               samples[last + 1].minute - samples[last].minute <= kSampleSpacingMinutes)
            ++last;
        report(i, last);
        i = last + 1;
    }
}

void findOnOneSide(std::span<const ArchivedSample> samples, const Limits& limits, bool above,
                   std::vector<Excursion>& found) {
    const auto limit = above ? limits.upperTenths : limits.lowerTenths;
    if (!limit) return;
    const std::int32_t l = *limit;
    auto outside = [&](std::int32_t t) { return above ? t > l : t < l; };
    forEachRun(samples, outside, [&](std::size_t first, std::size_t last) {
        const auto k = static_cast<int>(last - first + 1);
        if (k * kSampleSpacingMinutes < limits.delayMinutes) return;
        Excursion e;
        e.above = above;
        e.start = samples[first].minute;
        // The first sample back inside ends it; after a hole or at the end
        // of the samples, the last one outside counts ten minutes.
        const bool nextFollows =
            last + 1 < samples.size() &&
            samples[last + 1].minute - samples[last].minute <= kSampleSpacingMinutes;
        e.end =
            nextFollows ? samples[last + 1].minute : samples[last].minute + kSampleSpacingMinutes;
        e.minutes = k * static_cast<int>(kSampleSpacingMinutes);
        e.extremeTenths = samples[first].tenths;
        for (std::size_t i = first; i <= last; ++i)
            e.extremeTenths = above ? std::max(e.extremeTenths, samples[i].tenths)
                                    : std::min(e.extremeTenths, samples[i].tenths);
        e.limitTenths = l;
        found.push_back(e);
    });
}

}  // namespace

std::vector<Excursion> findExcursions(std::span<const ArchivedSample> samples,
                                      const Limits& limits) {
    std::vector<Excursion> found;
    findOnOneSide(samples, limits, true, found);
    const auto aboveCount = static_cast<std::ptrdiff_t>(found.size());
    findOnOneSide(samples, limits, false, found);
    // Both sides are in time order already; together by their start.
    std::inplace_merge(found.begin(), found.begin() + aboveCount, found.end(),
                       [](const Excursion& a, const Excursion& b) { return a.start < b.start; });
    return found;
}

TimeOutside timeOutside(std::span<const ArchivedSample> samples, const Limits& limits) {
    TimeOutside time;
    for (const ArchivedSample& s : samples) {
        if (limits.upperTenths && s.tenths > *limits.upperTenths)
            time.aboveMinutes += kSampleSpacingMinutes;
        if (limits.lowerTenths && s.tenths < *limits.lowerTenths)
            time.belowMinutes += kSampleSpacingMinutes;
    }
    return time;
}

}  // namespace kalorvis
