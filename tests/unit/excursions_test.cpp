/*
 * Checks the rule that turns archived samples into excursions, and the sum of time spent outside
 * the limits. Sample lists are built at ten-minute steps from kStart, run through findExcursions
 * with the limits of each row, and compared with expected spans given as minutes after kStart. A
 * run counts when its length, ten minutes per sample, reaches the delay. Separate tests cover a
 * hole in the samples and timeOutside, which adds up samples without regard to the delay.
 */
#include <gtest/gtest.h>

#include <vector>

#include "archive/analysis.h"
#include "model/wall_time.h"
#include "watch/excursions.h"

namespace kalorvis {
namespace {

const WallMinute kStart = *parseIsoMinute("2026-03-09T08:00");

std::vector<ArchivedSample> everyTenMinutes(std::vector<std::int32_t> tenths) {
    std::vector<ArchivedSample> samples;
    // The position gives the time: element 3 is 30 minutes after kStart.
    for (std::size_t i = 0; i < tenths.size(); ++i)
        samples.push_back({kStart + 10 * static_cast<WallMinute>(i), tenths[i]});
    return samples;
}

// An empty limit means that side is not watched. The hysteresis has a default because
// findExcursions is expected to ignore it, which one row checks with a value of 50.
Limits limits(std::optional<std::int32_t> lower, std::optional<std::int32_t> upper, int delay,
              std::int32_t hysteresis = 5) {
    Limits l;
    l.lowerTenths = lower;
    l.upperTenths = upper;
    l.delayMinutes = delay;
    l.hysteresisTenths = hysteresis;
    return l;
}

// An expected excursion, its times as minutes after kStart.
struct Expected {
    bool above;
    WallMinute start;
    WallMinute end;
    int minutes;
    std::int32_t extreme;
    std::int32_t limit;
};

TEST(Excursions, TheRuleOnArchivedSamples) {
    struct Row {
        const char* what;
        std::vector<std::int32_t> tenths;
        Limits limits;
        std::vector<Expected> expected;
    };
    // In {50, 81, 95, 50} the samples at 10 and 20 are above 80, so the run goes from 10 to 30 and
    // lasts 20 minutes, which just meets a delay of 20. A value equal to a limit is inside and
    // ends a run, and so does a jump to the other side, which starts a new one.
    const Row rows[] = {
        {"inside all along", {20, 50, 80, 80}, limits(20, 80, 10), {}},
        {"at the limit is inside", {80, 80, 20, 20}, limits(20, 80, 0), {}},
        {"one sample above, delay 10",
         {50, 81, 50},
         limits(20, 80, 10),
         {{true, 10, 20, 10, 81, 80}}},
        {"one sample above, delay 0",
         {50, 81, 50},
         limits(20, 80, 0),
         {{true, 10, 20, 10, 81, 80}}},
        {"one sample above, delay 20: too short", {50, 81, 50}, limits(20, 80, 20), {}},
        {"two samples above, delay 20",
         {50, 81, 95, 50},
         limits(20, 80, 20),
         {{true, 10, 30, 20, 95, 80}}},
        {"delay 15 needs two samples",
         {50, 81, 50, 90, 91, 50},
         limits(20, 80, 15),
         {{true, 30, 50, 20, 91, 80}}},
        {"below, lowest is the extreme",
         {50, 19, 5, 12, 30},
         limits(20, 80, 10),
         {{false, 10, 40, 30, 5, 20}}},
        {"runs to the end: last plus ten minutes",
         {50, 90, 91},
         limits(20, 80, 10),
         {{true, 10, 30, 20, 91, 80}}},
        {"no hysteresis on archived samples",
         {90, 79, 90},
         limits(20, 80, 10, 50),
         {{true, 0, 10, 10, 90, 80}, {true, 20, 30, 10, 90, 80}}},
        {"above then straight below",
         {90, 10, 50},
         limits(20, 80, 10),
         {{true, 0, 10, 10, 90, 80}, {false, 10, 20, 10, 10, 20}}},
        {"upper only", {-300, 90}, limits(std::nullopt, 80, 0), {{true, 10, 20, 10, 90, 80}}},
        {"lower only (freezer)",
         {-170, -185, -190, -175},
         limits(-180, std::nullopt, 20),
         {{false, 10, 30, 20, -190, -180}}},
        {"no limits", {-300, 900}, limits(std::nullopt, std::nullopt, 0), {}},
        {"flicker: each run alone is too short", {81, 80, 81, 80, 81, 80}, limits(20, 80, 20), {}},
        {"flicker with delay 0: each run counts",
         {81, 80, 81},
         limits(20, 80, 0),
         {{true, 0, 10, 10, 81, 80}, {true, 20, 30, 10, 81, 80}}},
    };
    for (const Row& row : rows) {
        const auto found = findExcursions(everyTenMinutes(row.tenths), row.limits);
        // Stops the test on a wrong count, because the loop uses the index of found to read
        // row.expected.
        ASSERT_EQ(found.size(), row.expected.size()) << row.what;
        for (std::size_t i = 0; i < found.size(); ++i) {
            const Expected& e = row.expected[i];
            EXPECT_EQ(found[i].above, e.above) << row.what;
            EXPECT_EQ(found[i].start, kStart + e.start) << row.what;
            EXPECT_EQ(found[i].end, kStart + e.end) << row.what;
            EXPECT_EQ(found[i].minutes, e.minutes) << row.what;
            EXPECT_EQ(found[i].extremeTenths, e.extreme) << row.what;
            EXPECT_EQ(found[i].limitTenths, e.limit) << row.what;
        }
    }
}

TEST(Excursions, AHoleEndsARunAndTheRunEndsTenMinutesAfterItsLastSample) {
    // Above at 0 and 10, a hole of 30 minutes, above again at 40 and 50.
    const std::vector<ArchivedSample> samples = {
        {kStart, 90}, {kStart + 10, 91}, {kStart + 40, 92}, {kStart + 50, 50}};
    const auto found = findExcursions(samples, limits(20, 80, 20));
    ASSERT_EQ(found.size(), 1u);  // the run after the hole is one sample: too short
    EXPECT_EQ(found[0].start, kStart);
    // The run ends at 20, not at 40 when samples resume: the time in the hole is not counted as
    // outside.
    EXPECT_EQ(found[0].end, kStart + 20);
    EXPECT_EQ(found[0].minutes, 20);
}

TEST(TimeOutside, EverySampleOutsideCountsTenMinutes) {
    // Above 80 are 81, 90 and 91, below 20 is only 19; the 80 and the 20 lie on the limits and do
    // not count. The delay of 60 is longer than each run here, yet the minutes are still added.
    const auto samples = everyTenMinutes({50, 81, 50, 90, 91, 19, 80, 20});
    const TimeOutside t = timeOutside(samples, limits(20, 80, 60));
    EXPECT_EQ(t.aboveMinutes, 30);
    EXPECT_EQ(t.belowMinutes, 10);
    const TimeOutside none = timeOutside(samples, limits(std::nullopt, std::nullopt, 0));
    EXPECT_EQ(none.aboveMinutes + none.belowMinutes, 0);
}

}  // namespace
}  // namespace kalorvis
