/*
 * Picks what a chart draws from samples in time order. The overloads for archived samples only
 * hand minute and tenths accessors to the header's templates, which do the searching. The column
 * spans they return feed curveSamples, whose indices point into the same samples, and gapBetween
 * tells where the line through them breaks.
 */
#include "archive/chart_columns.h"

#include <array>

#include "model/wall_time.h"

namespace kalorvis {

std::vector<std::size_t> curveSamples(std::span<const ColumnSpan> columns) {
    std::vector<std::size_t> indices;
    indices.reserve(columns.size() * 4);
    for (const ColumnSpan& column : columns) {
        if (column.empty()) continue;
        // In a non-empty column these four never decrease: samples 4 to 11 with the highest at 6
        // and the lowest at 9 give 4, 6, 9, 11.
        std::array<std::size_t, 4> picks = {column.begin, std::min(column.lowest, column.highest),
                                            std::max(column.lowest, column.highest),
                                            column.end - 1};
        for (std::size_t index : picks) {
            // The strict comparison drops repeats, so a column of one sample adds it once.
            if (indices.empty() || indices.back() < index) indices.push_back(index);
        }
    }
    return indices;
}

std::vector<ColumnSpan> reduceToColumns(std::span<const ArchivedSample> samples, double from,
                                        double to, int columns) {
    return reduceToColumns(
        samples.size(), [&](std::size_t i) { return samples[i].minute; },
        [&](std::size_t i) { return samples[i].tenths; }, from, to, columns);
}

std::optional<std::size_t> nearestSampleIndex(std::span<const ArchivedSample> samples,
                                              double minute) {
    return nearestSampleIndex(
        samples.size(), [&](std::size_t i) { return samples[i].minute; }, minute);
}

bool gapBetween(std::span<const Gap> gaps, WallMinute earlier, WallMinute later) {
    // The first gap that ends after earlier; it lies between when it starts
    // no sooner than earlier and ends no later than later.
    const auto it =
        std::upper_bound(gaps.begin(), gaps.end(), earlier,
                         [](WallMinute m, const Gap& gap) { return m < gap.firstAfter; });
    // For a gap from 100 to 130, samples at 100 and 130 are split; 90 and 100 are not, since 130
    // is past the later one.
    return it != gaps.end() && it->lastBefore >= earlier && it->firstAfter <= later;
}

}  // namespace kalorvis
