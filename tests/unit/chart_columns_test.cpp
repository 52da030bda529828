/*
 * Checks how time-ordered samples are reduced to one index span per chart column, which samples
 * the curve then keeps, which sample lies nearest a minute, and where a gap breaks the line. The
 * reduction is compared over random input with a slow scan that tests every sample against every
 * column, and the curve's picks are made from the reduced spans. Both ways of reducing take their
 * column edges from columnStart, so an error in those edges would not show as a difference here.
 */
#include "archive/chart_columns.h"
#include "model/wall_time.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace kalorvis {
namespace {

// Samples at the given minutes, each worth the given tenths.
std::vector<ArchivedSample> samplesAt(std::vector<WallMinute> minutes,
                                      std::vector<std::int32_t> tenths) {
    // Both lists are read by the same index, so tenths needs at least as many entries as minutes.
    std::vector<ArchivedSample> samples;
    for (std::size_t i = 0; i < minutes.size(); ++i) samples.push_back({minutes[i], tenths[i]});
    return samples;
}

// Every column worked out by looking at every sample.
std::vector<ColumnSpan> bruteForceColumns(const std::vector<ArchivedSample>& samples, double from,
                                          double to, int columns) {
    // Needs at least one column and samples in ascending order of minute; otherwise the samples of
    // one column would not form a single run of indices.
    std::vector<ColumnSpan> spans(static_cast<std::size_t>(columns));
    std::vector<bool> seen(spans.size(), false);
    // Index at which an empty column is placed: at first the number of samples before from, later
    // the end of the last filled column.
    std::size_t next = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const double m = static_cast<double>(samples[i].minute);
        int column = -1;
        for (int c = 0; c < columns; ++c) {
            const bool last = c + 1 == columns;
            // A column includes its start and leaves out its end, so a sample on an inner edge
            // goes to the right-hand column. The last one also takes a sample exactly at to, which
            // would otherwise belong nowhere.
            if (m >= columnStart(from, to, columns, c) &&
                (last ? m <= to : m < columnStart(from, to, columns, c + 1))) {
                column = c;
            }
        }
        if (column < 0) {
            // Samples before from are passed over but counted: with three of them, an empty first
            // column becomes {3, 3, 3, 3}. Samples after to change nothing.
            if (m < from) next = i + 1;
            continue;
        }
        ColumnSpan& span = spans[static_cast<std::size_t>(column)];
        if (!seen[static_cast<std::size_t>(column)]) {
            seen[static_cast<std::size_t>(column)] = true;
            span = {i, i + 1, i, i};
        } else {
            span.end = i + 1;
            // The strict comparisons keep the earliest of equal extremes, and the tested code has
            // to choose the same index.
            if (samples[i].tenths < samples[span.lowest].tenths) span.lowest = i;
            if (samples[i].tenths > samples[span.highest].tenths) span.highest = i;
        }
    }
    // Empty columns sit where the next column's samples begin.
    for (std::size_t c = 0; c < spans.size(); ++c) {
        if (seen[c]) {
            next = spans[c].end;
        } else {
            spans[c] = {next, next, next, next};
        }
    }
    return spans;
}

TEST(ChartColumns, AgreeWithLookingAtEverySample) {
    std::mt19937 random(20261216);
    for (int round = 0; round < 400; ++round) {
        const int count = std::uniform_int_distribution<int>(0, 300)(random);
        std::vector<ArchivedSample> samples;
        WallMinute minute = std::uniform_int_distribution<WallMinute>(-50, 50)(random);
        for (int i = 0; i < count; ++i) {
            // Mostly ten minutes apart, sometimes a hole, sometimes one minute.
            const int step = std::uniform_int_distribution<int>(0, 9)(random);
            // One step in ten is a single minute, crowding samples into a column, and one in ten
            // is 500 minutes, leaving columns empty.
            minute += step == 0 ? 1 : step == 1 ? 500 : 10;
            samples.push_back({minute, std::uniform_int_distribution<int>(-300, 300)(random)});
        }
        const double from = std::uniform_int_distribution<int>(-100, 2000)(random) / 1.5;
        const double to = from + std::uniform_int_distribution<int>(0, 4000)(random) / 3.0;
        const int columns = std::uniform_int_distribution<int>(1, 700)(random);
        ASSERT_EQ(reduceToColumns(samples, from, to, columns),
                  bruteForceColumns(samples, from, to, columns))
            << "round " << round << ": " << count << " samples, " << from << ".." << to << " in "
            << columns << " columns";
    }
}

TEST(ChartColumns, EveryPeakSurvivesWhenSamplesOutnumberColumns) {
    // A day of samples, one spike up and one down, squeezed into 5 columns.
    std::vector<ArchivedSample> samples;
    for (int i = 0; i < 144; ++i) samples.push_back({i * 10, 40});
    // The spikes are neighbours, at minutes 770 and 780. With even columns of 1430 / 5 = 286
    // minutes both fall in the third, 572 to 858, so that column must keep its lowest and its
    // highest sample.
    samples[77].tenths = 95;
    samples[78].tenths = -12;
    const auto spans = reduceToColumns(samples, 0, 1430, 5);
    const auto picks = curveSamples(spans);
    std::vector<std::int32_t> values;
    for (std::size_t i : picks) values.push_back(samples[i].tenths);
    EXPECT_NE(std::find(values.begin(), values.end(), 95), values.end());
    EXPECT_NE(std::find(values.begin(), values.end(), -12), values.end());
    // At most four picks a column, here 20 of 144 samples, and in ascending order so that the
    // curve never runs back in time.
    EXPECT_LE(picks.size(), 5u * 4u);
    EXPECT_TRUE(std::is_sorted(picks.begin(), picks.end()));
}

TEST(ChartColumns, FewSamplesAreEachDrawnAsTheyAre) {
    const auto samples = samplesAt({0, 10, 20, 30}, {1, 5, 3, 2});
    // With 600 columns for 30 minutes each sample is alone in its column, being its lowest and
    // highest at once, and must still be picked only once.
    const auto picks = curveSamples(reduceToColumns(samples, 0, 30, 600));
    EXPECT_EQ(picks, (std::vector<std::size_t>{0, 1, 2, 3}));
}

TEST(NearestSampleIndex, FindsTheNearestTheEarlierOfEquals) {
    const auto samples = samplesAt({0, 10, 20, 40}, {0, 0, 0, 0});
    struct Case {
        double minute;
        std::size_t expected;
    };
    // Minutes 5 and 30 lie halfway between two samples and go to the earlier, while 6 and 31 are
    // just past the middle and go to the later. Minutes outside the samples give the first or last
    // index.
    const Case cases[] = {{-100, 0}, {0, 0},      {4, 0},  {5, 0},  {6, 1},
                          {10, 1},   {29, 1 + 1}, {30, 2}, {31, 3}, {1000, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(nearestSampleIndex(samples, c.minute), c.expected) << c.minute;
    }
    EXPECT_EQ(nearestSampleIndex(std::span<const ArchivedSample>(), 5.0), std::nullopt);
    // Two samples of one minute: the first of them.
    const auto twice = samplesAt({0, 10, 10, 20}, {0, 1, 2, 3});
    // Minute 12 is nearest to the pair at 10 and gives index 1, though index 2 is as near; 16 is
    // nearer to 20 and skips the pair.
    EXPECT_EQ(nearestSampleIndex(twice, 12.0), 1u);
    EXPECT_EQ(nearestSampleIndex(twice, 10.0), 1u);
    EXPECT_EQ(nearestSampleIndex(twice, 16.0), 3u);
}

TEST(GapBetween, BreaksOnlyWhereAGapLiesBetween) {
    const std::vector<Gap> gaps = {{100, 200}, {300, 330}};
    struct Case {
        WallMinute earlier, later;
        bool expected;
    };
    // True where a whole gap lies between the two minutes, its ends included, as for 100 to 200.
    // Touching a gap with one end is not enough: 90 to 100 stops where it starts, and 200 to 300
    // runs from one gap to the next.
    const Case cases[] = {{90, 100, false},  {100, 200, true}, {90, 210, true},   {200, 210, false},
                          {200, 300, false}, {290, 340, true}, {330, 340, false}, {10, 20, false}};
    for (const Case& c : cases) {
        EXPECT_EQ(gapBetween(gaps, c.earlier, c.later), c.expected) << c.earlier << ".." << c.later;
    }
}

}  // namespace
}  // namespace kalorvis
