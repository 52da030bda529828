/*
 * Checks the maximum, minimum and mean worked out from a downloaded log, both as stored figures
 * and as the texts shown for them. A helper turns sample words, in tenths of a degree, into a
 * filled DeviceState; computeStatistics writes its figures into that state, and statisticsTexts
 * then formats them. Other tests pass states without a usable log, or try the rounding of the mean
 * alone through meanToTenths.
 */
#include "report/statistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace kalorvis {
namespace {

// Puts the words from kFirst on and the terminator right after them, so SampleEnd is the
// terminator's index, one past the last sample. The length is not checked here: a list must leave
// room in the table for the terminator.
DeviceState downloadedLog(const std::vector<std::int16_t>& words) {
    DeviceState state;
    int entry = SampleTable::kFirst;
    for (std::int16_t w : words) state.Samples[entry++] = wordToTemperature(w);
    state.Samples[entry] = wordToTemperature(LogTerminator);
    state.SampleEnd = static_cast<std::int16_t>(entry);
    state.LogReady = true;
    return state;
}

struct StatisticsCase {
    const char* name;
    std::vector<std::int16_t> words;
    // Expected texts have a decimal comma but not the leading space and " C", which the test adds;
    // a whole value has no decimal, as in "24".
    const char* max;
    const char* min;
    const char* avg;
};

class StatisticsTest : public ::testing::TestWithParam<StatisticsCase> {};

TEST_P(StatisticsTest, ShowsMaximumMinimumAndMean) {
    const StatisticsCase& c = GetParam();
    DeviceState state = downloadedLog(c.words);
    ASSERT_TRUE(computeStatistics(state));
    const StatisticsTexts texts = statisticsTexts(state, ",");
    EXPECT_EQ(texts.max, std::string(" ") + c.max + " C");
    EXPECT_EQ(texts.min, std::string(" ") + c.min + " C");
    EXPECT_EQ(texts.avg, std::string(" ") + c.avg + " C");
    // The index is left on the terminator's entry, not on the last sample.
    EXPECT_EQ(state.SampleIndex, state.SampleEnd);
}

// Ties follow neither half-up nor half-even: 21.25 gives 21,2, yet 20.85 gives 20,9. The words -1
// and 0 average -0.05 and must show "0" without a minus sign. In TempValue units the 399 lowest
// words add up to -13,074,432,000, which does not fit in 32 bits.
INSTANTIATE_TEST_SUITE_P(
    Logs, StatisticsTest,
    ::testing::Values(
        // Means exactly halfway between two tenths.
        StatisticsCase{"Half21_25", {212, 213}, "21,3", "21,2", "21,2"},
        StatisticsCase{"Half21_35", {213, 214}, "21,4", "21,3", "21,4"},
        StatisticsCase{"Half21_45", {214, 215}, "21,5", "21,4", "21,4"},
        StatisticsCase{"Half20_85", {208, 209}, "20,9", "20,8", "20,9"},
        StatisticsCase{"Half25_85", {258, 259}, "25,9", "25,8", "25,8"},
        StatisticsCase{"Half0_05", {0, 1}, "0,1", "0", "0"},
        StatisticsCase{"Half0_55", {5, 6}, "0,6", "0,5", "0,6"},
        StatisticsCase{"HalfMinus0_05", {-1, 0}, "0", "-0,1", "0"},
        StatisticsCase{"HalfMinus0_15", {-2, -1}, "-0,1", "-0,2", "-0,1"},
        StatisticsCase{"HalfMinus21_25", {-213, -212}, "-21,2", "-21,3", "-21,2"},
        StatisticsCase{"HalfMinus39_75", {-398, -397}, "-39,7", "-39,8", "-39,7"},
        // Other logs.
        StatisticsCase{"OneSample", {213}, "21,3", "21,3", "21,3"},
        StatisticsCase{"WholeValues", {220, 240}, "24", "22", "23"},
        StatisticsCase{"ThirdBelowHalf", {210, 210, 211}, "21,1", "21", "21"},
        StatisticsCase{"TwoThirdsAboveHalf", {210, 211, 211}, "21,1", "21", "21,1"},
        StatisticsCase{"TenEqual", std::vector<std::int16_t>(10, 195), "19,5", "19,5", "19,5"},
        StatisticsCase{"MaximumFirst", {300, 100, 200}, "30", "10", "20"},
        StatisticsCase{"MinimumFirst", {-300, 100, 200}, "20", "-30", "0"},
        StatisticsCase{"WordExtremes", {32767, -32768}, "3276,7", "-3276,8", "0"},
        StatisticsCase{"LongestLogOfExtremes", std::vector<std::int16_t>(399, -32768), "-3276,8",
                       "-3276,8", "-3276,8"}),
    [](const ::testing::TestParamInfo<StatisticsCase>& p) { return p.param.name; });

// Reading one entry too far would bring a third value into the sum. With two samples the mean is
// (210 + 220) / 2 = 215, a whole tenth, so rounding plays no part.
TEST(Statistics, TerminatorIsNeverASample) {
    DeviceState state = downloadedLog({210, 220});
    ASSERT_TRUE(computeStatistics(state));
    EXPECT_EQ(state.MaxTemp, wordToTemperature(220));
    EXPECT_EQ(state.AvgTemp, wordToTemperature(215));
}

struct NoDataCase {
    const char* name;
    bool logReady;
    std::int16_t sampleEnd;
};

class StatisticsWithoutData : public ::testing::TestWithParam<NoDataCase> {};

// Nothing to describe: no figure changes and nothing outside the samples is read.
TEST_P(StatisticsWithoutData, ReportsNoDataAndChangesNothing) {
    const NoDataCase& c = GetParam();
    DeviceState state = downloadedLog({210, 220});
    state.LogReady = c.logReady;
    state.SampleEnd = c.sampleEnd;
    state.SampleIndex = 5;
    // These markers cannot come from the samples, whose temperatures are whole thousands (210 is
    // stored as 210000), so any write to a figure shows.
    state.MaxTemp = 1, state.MinTemp = 2, state.AvgTemp = 3;
    EXPECT_FALSE(computeStatistics(state));
    EXPECT_EQ(state.MaxTemp, 1);
    EXPECT_EQ(state.MinTemp, 2);
    EXPECT_EQ(state.AvgTemp, 3);
    EXPECT_EQ(state.SampleIndex, 5);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, StatisticsWithoutData,
    ::testing::Values(NoDataCase{"NotDownloaded", false, 3}, NoDataCase{"EmptyLog", true, 1},
                      NoDataCase{"NeverFilled", true, 0}, NoDataCase{"NegativeEnd", true, -4},
                      NoDataCase{"EndPastTable", true, SampleTable::kLast + 2}),
    [](const ::testing::TestParamInfo<NoDataCase>& p) { return p.param.name; });

// The argument is in ten-thousandths of a degree and the result is a multiple of 1000. 212499 and
// 212501 lie one unit either side of the tie at 212500.
TEST(MeanToTenths, NonHalfwayMeansGoToTheNearerTenth) {
    EXPECT_EQ(meanToTenths(212499), 212000);
    EXPECT_EQ(meanToTenths(212501), 213000);
    EXPECT_EQ(meanToTenths(-212501), -213000);
    EXPECT_EQ(meanToTenths(0), 0);
}

// The quotient must be formed with a 64-bit significand: dividing in plain
// double precision rounds -39.75 the other way. If a compiler setting ever
// drops the extended format, this fails.
TEST(MeanToTenths, NeedsTheExtendedPrecisionQuotient) {
    const double x = -39.75;
    const double plain = std::nearbyint(x / 0.1);
    // The double 0.1 is slightly above one tenth, so the true quotient is just short of -397.5.
    // Plain double rounds it to exactly -397.5, and nearbyint then takes the even -398. Without
    // this difference the checks below would not tell the two precisions apart.
    ASSERT_EQ(plain, -398.0) << "plain double division is expected to round away here";
    EXPECT_EQ(meanToTenths(-397500), -397000);
    EXPECT_EQ(meanToTenths(397500), 397000);
}

}  // namespace
}  // namespace kalorvis
