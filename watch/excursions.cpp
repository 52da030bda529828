#include "watch/excursions.h"

#include <algorithm>

#include "archive/analysis.h"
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
        e.last = samples[last].minute;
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

namespace {

// How far each step reaches for more samples beyond a period: a day.
constexpr WallMinute kReachMinutes = 24 * 60;

// +1 above the upper limit, -1 below the lower one, 0 inside.
int sideOf(const Limits& limits, std::int32_t tenths) {
    if (limits.upperTenths && tenths > *limits.upperTenths) return 1;
    if (limits.lowerTenths && tenths < *limits.lowerTenths) return -1;
    return 0;
}

// Adds the samples before `from` that belong to a run outside crossing it.
void reachBack(const SampleFetch& fetch, WallMinute from, const Limits& limits,
               std::vector<ArchivedSample>& samples) {
    WallMinute edge = from;
    for (;;) {
        if (!samples.empty() && sideOf(limits, samples.front().tenths) == 0) return;
        std::vector<ArchivedSample> before = fetch(Period{edge - kReachMinutes, edge - 1});
        if (before.empty()) return;
        // The run goes on back from the first sample we have (or, with none,
        // from the last one before the edge).
        const ArchivedSample& anchor = samples.empty() ? before.back() : samples.front();
        const int side = sideOf(limits, anchor.tenths);
        if (side == 0) return;
        std::size_t keep = before.size();
        WallMinute next = anchor.minute;
        while (keep > 0 && sideOf(limits, before[keep - 1].tenths) == side &&
               next - before[keep - 1].minute <= kSampleSpacingMinutes) {
            next = before[keep - 1].minute;
            --keep;
        }
        samples.insert(samples.begin(), before.begin() + static_cast<std::ptrdiff_t>(keep),
                       before.end());
        if (keep > 0) return;  // the run's first sample is found
        edge -= kReachMinutes;
    }
}

// Adds the samples after `to` that belong to a run outside crossing it, and
// the sample that ends the run (its time is the excursion's end).
void reachForward(const SampleFetch& fetch, WallMinute to, const Limits& limits,
                  std::vector<ArchivedSample>& samples) {
    WallMinute edge = to;
    for (;;) {
        if (samples.empty() || sideOf(limits, samples.back().tenths) == 0) return;
        std::vector<ArchivedSample> after = fetch(Period{edge + 1, edge + kReachMinutes});
        if (after.empty()) return;
        const int side = sideOf(limits, samples.back().tenths);
        std::size_t take = 0;
        WallMinute previous = samples.back().minute;
        while (take < after.size() && after[take].minute - previous <= kSampleSpacingMinutes) {
            previous = after[take].minute;
            ++take;
            if (sideOf(limits, after[take - 1].tenths) != side) break;  // the run's end
        }
        const bool runGoesOn = take == after.size() && sideOf(limits, after.back().tenths) == side;
        samples.insert(samples.end(), after.begin(),
                       after.begin() + static_cast<std::ptrdiff_t>(take));
        if (!runGoesOn) return;
        edge += kReachMinutes;
    }
}

}  // namespace

std::vector<Excursion> excursionsOfPeriod(const SampleFetch& fetchAll, const Period& period,
                                          const Limits& limits) {
    if (!limits.any()) return {};
    // Values outside the sensor's range are no temperatures: never judged.
    const SampleFetch fetch = [&](const Period& p) { return temperaturesOnly(fetchAll(p)); };
    std::vector<ArchivedSample> samples = fetch(period);
    if (period.from) reachBack(fetch, *period.from, limits, samples);
    if (period.to) reachForward(fetch, *period.to, limits, samples);
    std::vector<Excursion> found = findExcursions(samples, limits);
    std::erase_if(found, [&](const Excursion& e) { return !excursionTouches(e, period); });
    return found;
}

bool excursionTouches(const Excursion& excursion, const Period& period) {
    return (!period.to || excursion.start <= *period.to) &&
           (!period.from || excursion.last >= *period.from);
}

BeyondPeriod excursionBeyond(const Excursion& excursion, const Period& period) {
    return {period.from && excursion.start < *period.from,
            period.to && excursion.last > *period.to};
}

std::vector<ExcursionSpan> spansOf(std::span<const Excursion> excursions) {
    std::vector<ExcursionSpan> spans;
    spans.reserve(excursions.size());
    for (const Excursion& e : excursions) spans.push_back(e.span());
    return spans;
}

Acknowledgement acknowledgementOf(const Excursion& excursion, const Limits& limits,
                                  std::int64_t writtenAtUtc) {
    Acknowledgement entry;
    entry.excursionStart = excursion.start;
    entry.above = excursion.above;
    entry.excursionEnd = excursion.end;
    entry.lowerTenths = limits.lowerTenths;
    entry.upperTenths = limits.upperTenths;
    entry.writtenAtUtc = writtenAtUtc;
    return entry;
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
