/*
 * Checks how a temperature log is turned into chart data: wall-clock times become minute counts,
 * both axes get round labelled ticks, and each sample gets a place and a mark. The small helpers
 * build samples, minute counts and label lists, so the tables can be written in dates and tenths
 * of a degree. The axis tests run one table row at a time and compare the complete list of labels
 * before they look at the limits. The last tests go through a whole chart, the text forms and an
 * awkward tick count.
 */
#include "report/chart_data.h"
#include "model/tenths.h"
#include "model/wall_time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/dated_sample_printing.h"

namespace kalorvis {
namespace {

// Temperatures are kept in ten-thousandths of a degree, so a tenth is 1000 of them: 215 becomes
// 215000, which is 21.5 degrees. The cast comes before the multiplication, so the product is
// worked out in TempValue.
DatedSample at(int year, int month, int day, int hour, int minute, int tenthsOfDegree) {
    return {{year, month, day, hour, minute}, static_cast<TempValue>(tenthsOfDegree) * 1000};
}

// The time axis takes its limits as double, so the whole minute count is converted here.
double minutesOf(int year, int month, int day, int hour, int minute) {
    return static_cast<double>(minutesSinceEpoch({year, month, day, hour, minute}));
}

std::vector<std::string> textsOf(const ChartAxis& axis) {
    std::vector<std::string> texts;
    for (const ChartTick& tick : axis.ticks) texts.push_back(tick.text);
    return texts;
}

TEST(MinutesSinceEpoch, CountsWallClockMinutesAndComesBack) {
    EXPECT_EQ(minutesSinceEpoch({1970, 1, 1, 0, 0}), 0);
    EXPECT_EQ(minutesSinceEpoch({1970, 1, 2, 0, 10}), 24 * 60 + 10);
    // Times before 1970 count downwards. Going back, -10 has to become minute 1430 of the day
    // before, so the division into days must round down, not towards zero.
    EXPECT_EQ(minutesSinceEpoch({1969, 12, 31, 23, 50}), -10);
    // No daylight saving: 2:30 exists on the night the clocks go forward.
    EXPECT_EQ(minutesSinceEpoch({2026, 3, 29, 3, 0}) - minutesSinceEpoch({2026, 3, 29, 2, 0}), 60);
    // The edges of the calendar: a time before the epoch, a leap day, the last minute of a year,
    // and years 9999 and 1.
    const SampleTime times[] = {{1969, 12, 31, 23, 50},
                                {2024, 2, 29, 0, 0},
                                {2026, 12, 31, 23, 59},
                                {9999, 12, 31, 23, 50},
                                {1, 1, 1, 0, 0}};
    for (const SampleTime& t : times) EXPECT_EQ(timeAtMinutes(minutesSinceEpoch(t)), t);
}

struct TimeAxisCase {
    // Becomes the end of the test's name, where GoogleTest accepts letters, digits and underscores
    // but no spaces.
    const char* name;
    double first;
    double last;
    // The most ticks allowed; the axis may use fewer to keep a round step.
    int maxTicks;
    std::vector<std::string> texts;
};

class TimeAxisTest : public ::testing::TestWithParam<TimeAxisCase> {};

TEST_P(TimeAxisTest, PutsRoundTimesWithTheDateWhereItChanges) {
    const TimeAxisCase& c = GetParam();
    const ChartAxis axis = timeAxis(c.first, c.last, c.maxTicks);
    EXPECT_EQ(textsOf(axis), c.texts);
    // Stops the test here on an empty list, because front() and back() below need at least one
    // tick.
    ASSERT_FALSE(axis.ticks.empty());
    // The ticks lie within the axis but need not reach its ends: the full log starts at 9:40 and
    // its first tick is at 12:00.
    EXPECT_LE(axis.min, axis.ticks.front().value);
    EXPECT_GE(axis.max, axis.ticks.back().value);
}

// The step grows until the ticks fit. From 9:40 on the 9th to 4:00 on the 12th, 6 hours give 11
// ticks for a limit of 12; with a limit of 4, 12 hours would give 6, so the step is a day and 3
// remain. The date stands on the first tick and again where the day changes. A single sample has
// no length, yet gets ticks on both sides. Four weeks in at most 5 ticks take steps of 8 days.
INSTANTIATE_TEST_SUITE_P(
    Ranges, TimeAxisTest,
    ::testing::Values(
        // A full log: 399 samples from 9.40, 66 hours 20 minutes.
        TimeAxisCase{"FullLog",
                     minutesOf(2026, 3, 9, 9, 40),
                     minutesOf(2026, 3, 12, 4, 0),
                     12,
                     {"12:00\n9.03.2026", "18:00", "0:00\n10.03.2026", "6:00", "12:00", "18:00",
                      "0:00\n11.03.2026", "6:00", "12:00", "18:00", "0:00\n12.03.2026"}},
        TimeAxisCase{"FullLogInANarrowWindow",
                     minutesOf(2026, 3, 9, 9, 40),
                     minutesOf(2026, 3, 12, 4, 0),
                     4,
                     {"0:00\n10.03.2026", "0:00\n11.03.2026", "0:00\n12.03.2026"}},
        TimeAxisCase{
            "AnHourAcrossTheNewYear",
            minutesOf(2025, 12, 31, 23, 30),
            minutesOf(2026, 1, 1, 0, 30),
            8,
            {"23:30\n31.12.2025", "23:40", "23:50", "0:00\n1.01.2026", "0:10", "0:20", "0:30"}},
        TimeAxisCase{"OneSample",
                     minutesOf(2026, 3, 9, 9, 40),
                     minutesOf(2026, 3, 9, 9, 40),
                     4,
                     {"9:20\n9.03.2026", "9:40", "10:00"}},
        TimeAxisCase{"WeeksOfPastedReports",
                     minutesOf(2026, 3, 1, 0, 0),
                     minutesOf(2026, 3, 29, 0, 0),
                     5,
                     {"0:00\n8.03.2026", "0:00\n16.03.2026", "0:00\n24.03.2026"}}),
    [](const ::testing::TestParamInfo<TimeAxisCase>& p) { return p.param.name; });

struct TemperatureAxisCase {
    const char* name;
    int lowestTenths;
    int highestTenths;
    int maxTicks;
    std::vector<std::string> texts;
};

class TemperatureAxisTest : public ::testing::TestWithParam<TemperatureAxisCase> {};

TEST_P(TemperatureAxisTest, HasRoundTicksAroundTheSamples) {
    const TemperatureAxisCase& c = GetParam();
    // Tenths times 1000 are the ten-thousandths the function expects; even 32767 gives 32767000,
    // which fits an int. The last argument is the decimal separator for the labels.
    const ChartAxis axis =
        temperatureAxis(c.lowestTenths * 1000, c.highestTenths * 1000, c.maxTicks, ",");
    EXPECT_EQ(textsOf(axis), c.texts);
    // The curve stays inside, with room above and below.
    EXPECT_LT(axis.min, c.lowestTenths / 10.0);
    EXPECT_GT(axis.max, c.highestTenths / 10.0);
    // Unlike the time axis, this one begins and ends exactly on a tick.
    EXPECT_DOUBLE_EQ(axis.ticks.front().value, axis.min);
    EXPECT_DOUBLE_EQ(axis.ticks.back().value, axis.max);
}

// A sample may not touch the edge: the freezer's highest is -18.0, so its axis goes on to -17. The
// whole 16-bit range, -3276.8 to 3276.7, would need 9 ticks at a step of 1000, over the limit of
// 8, so the step is 2000 and 5 are left. A flat curve still gets an axis with some height.
INSTANTIATE_TEST_SUITE_P(
    Ranges, TemperatureAxisTest,
    ::testing::Values(
        TemperatureAxisCase{"ColdRoomWarmingUp", 181, 243, 8, {"16", "18", "20", "22", "24", "26"}},
        TemperatureAxisCase{"FlatCurve", 215, 215, 8, {"20,5", "21", "21,5", "22", "22,5"}},
        TemperatureAxisCase{"AroundZero", -5, 3, 6, {"-0,6", "-0,4", "-0,2", "0", "0,2", "0,4"}},
        TemperatureAxisCase{"Freezer",
                            -242,
                            -180,
                            10,
                            {"-25", "-24", "-23", "-22", "-21", "-20", "-19", "-18", "-17"}},
        TemperatureAxisCase{
            "WholeRangeOfTheWord", -32768, 32767, 8, {"-4000", "-2000", "0", "2000", "4000"}}),
    [](const ::testing::TestParamInfo<TemperatureAxisCase>& p) { return p.param.name; });

TEST(MakeLogChart, PlacesEverySampleAndNamesTheMarks) {
    // Both extremes occur twice, 24.3 at indexes 1 and 3 and 18.1 at 2 and 4, and the log crosses
    // midnight.
    const std::vector<DatedSample> samples = {
        at(2026, 3, 9, 23, 40, 212), at(2026, 3, 9, 23, 50, 243), at(2026, 3, 10, 0, 0, 181),
        at(2026, 3, 10, 0, 10, 243), at(2026, 3, 10, 0, 20, 181), at(2026, 3, 10, 0, 30, 215),
    };
    const LogChart chart = makeLogChart(samples, ",");
    ASSERT_EQ(chart.minutes.size(), samples.size());
    EXPECT_EQ(chart.samples, samples);
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Minutes run on over midnight without a jump, 10 for each sample.
        EXPECT_DOUBLE_EQ(chart.minutes[i],
                         minutesOf(2026, 3, 9, 23, 40) + 10.0 * static_cast<double>(i));
        EXPECT_DOUBLE_EQ(chart.degrees[i], static_cast<double>(samples[i].temperature) / 10000.0);
    }
    // The first of equal extremes is marked, as the statistics window finds it.
    EXPECT_EQ(chart.figures.highestAt, 1u);
    EXPECT_EQ(chart.figures.lowestAt, 2u);
    // 127.5 / 6 = 21.25, taken to tenths the statistics window's way: 21.2.
    EXPECT_EQ(chart.figures.mean, 212000);
    EXPECT_EQ(chart.highestName, "Maksymalna: 24,3 °C");
    EXPECT_EQ(chart.lowestName, "Minimalna: 18,1 °C");
    EXPECT_EQ(chart.meanName, "Średnia: 21,2 °C");
}

// The hour has no leading zero but the minutes have two digits. A value between -1 and 0 must keep
// its minus sign although its whole part is 0.
TEST(SampleTimeText, SaysTheDateThePolishWay) {
    EXPECT_EQ(sampleTimeText({2026, 3, 9, 9, 40}), "9 marca 2026, 9:40");
    EXPECT_EQ(sampleTimeText({2025, 12, 31, 0, 0}), "31 grudnia 2025, 0:00");
    EXPECT_EQ(degreesText(-5000, ","), "-0,5 °C");
}

TEST(TemperatureAxis, RoomForTwoTicksAcrossZeroStillEnds) {
    // -1 to 11 degrees asked in two ticks: three are the fewest there can be.
    const ChartAxis axis = temperatureAxis(-10000, 110000, 2, ",");
    // Zero is a multiple of any step, so a range on both sides of it needs a tick below, zero
    // itself and a tick above. A larger step can't bring that down to two, so a search for one
    // must stop at three.
    ASSERT_EQ(axis.ticks.size(), 3u);
    EXPECT_LE(axis.min, -1.0);
    EXPECT_GE(axis.max, 11.0);
}

}  // namespace
}  // namespace kalorvis
