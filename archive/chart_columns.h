#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "archive/archive_types.h"
#include "model/wall_time.h"

namespace kalorvis {

// Reducing samples to what a chart of a few hundred pixel columns can show,
// so that drawing costs columns x log(samples) plus the samples in view
// rather than a line through every sample. Samples are given by two
// accessors, minuteAt(i) (never decreasing in i) and valueAt(i), so the same
// code serves archived samples and a report's.

// The samples whose time falls in one pixel column, and their extremes.
struct ColumnSpan {
    std::size_t begin = 0;    // the column's first sample
    std::size_t end = 0;      // one past its last
    std::size_t lowest = 0;   // the lowest sample (the first of equals)
    std::size_t highest = 0;  // the highest sample (the first of equals)
    bool empty() const { return begin == end; }
    bool operator==(const ColumnSpan&) const = default;
};

// Where column c of columns over from..to starts; column columns - 1 ends at
// to, which it includes.
inline double columnStart(double from, double to, int columns, int c) {
    if (c >= columns) return to;
    return from + (to - from) * static_cast<double>(c) / static_cast<double>(columns);
}

// The first index in [lo, hi) at which reached(i) holds, for a condition that
// is false and then true along the samples: a binary search.
template <typename Reached>
std::size_t firstIndexWhere(std::size_t lo, std::size_t hi, Reached reached) {
    while (lo < hi) {
        const std::size_t mid = lo + (hi - lo) / 2;
        if (reached(mid)) {
            hi = mid;
        } else {
            lo = mid + 1;
        }
    }
    return lo;
}

// Column c holds the samples with columnStart(c) <= minute < columnStart(c + 1),
// the last one those up to to as well. Each column's samples are found by
// binary search.
template <typename MinuteAt, typename ValueAt>
std::vector<ColumnSpan> reduceToColumns(std::size_t count, MinuteAt minuteAt, ValueAt valueAt,
                                        double from, double to, int columns) {
    std::vector<ColumnSpan> spans;
    if (columns <= 0 || to < from) return spans;
    spans.resize(static_cast<std::size_t>(columns));
    // The first sample at or after a time, searched for in [lo, count).
    const auto firstAtOrAfter = [&](std::size_t lo, double minute) {
        return firstIndexWhere(
            lo, count, [&](std::size_t i) { return !(static_cast<double>(minuteAt(i)) < minute); });
    };
    const auto firstAfter = [&](std::size_t lo, double minute) {
        return firstIndexWhere(lo, count, [&](std::size_t i) {
            return !(static_cast<double>(minuteAt(i)) <= minute);
        });
    };
    std::size_t begin = firstAtOrAfter(0, from);
    for (int c = 0; c < columns; ++c) {
        const std::size_t end = c + 1 == columns
                                    ? firstAfter(begin, to)
                                    : firstAtOrAfter(begin, columnStart(from, to, columns, c + 1));
        ColumnSpan& span = spans[static_cast<std::size_t>(c)];
        span.begin = span.lowest = span.highest = begin;
        span.end = end;
        for (std::size_t i = begin + 1; i < end; ++i) {
            if (valueAt(i) < valueAt(span.lowest)) span.lowest = i;
            if (valueAt(i) > valueAt(span.highest)) span.highest = i;
        }
        begin = end;
    }
    return spans;
}

// The samples a curve through the columns passes: each column's first, its
// lowest and highest in time order, and its last, each once. Where columns
// hold one sample or none this is every sample in view, so the curve is the
// plain line; where they hold many, it draws their band and hides no peak.
std::vector<std::size_t> curveSamples(std::span<const ColumnSpan> columns);

// The sample nearest to minute (the earlier of two equally near), found by
// binary search; none when there are no samples.
template <typename MinuteAt>
std::optional<std::size_t> nearestSampleIndex(std::size_t count, MinuteAt minuteAt, double minute) {
    if (count == 0) return std::nullopt;
    const std::size_t lo = firstIndexWhere(
        0, count, [&](std::size_t i) { return !(static_cast<double>(minuteAt(i)) < minute); });
    if (lo == count) return count - 1;
    if (lo == 0) return 0;
    const double after = static_cast<double>(minuteAt(lo)) - minute;
    const double before = minute - static_cast<double>(minuteAt(lo - 1));
    if (after < before) return lo;
    // The first of the samples that share the earlier time.
    const double earlier = static_cast<double>(minuteAt(lo - 1));
    return firstIndexWhere(
        0, lo - 1, [&](std::size_t i) { return !(static_cast<double>(minuteAt(i)) < earlier); });
}

// The same for archived samples, by their minute and tenths.
std::vector<ColumnSpan> reduceToColumns(std::span<const ArchivedSample> samples, double from,
                                        double to, int columns);
std::optional<std::size_t> nearestSampleIndex(std::span<const ArchivedSample> samples,
                                              double minute);

// Whether a gap lies between two samples' minutes (gaps in time order), found
// by binary search: the curve breaks there.
bool gapBetween(std::span<const Gap> gaps, WallMinute earlier, WallMinute later);

}  // namespace kalorvis
