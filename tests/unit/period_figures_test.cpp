/*
 * Checks the figures worked out from archived samples: extremes, mean, gaps, coverage, mean
 * kinetic temperature and daily lows and highs, plus the text forms of minutes and tenths. A
 * sample is a wall clock minute with a temperature in tenths of a degree. Many tests build their
 * samples with everyTenMinutes from kMonday and compare the result with numbers worked out by
 * hand. The kinetic mean is also held against plainMkt, a second evaluation of the same formula.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "archive/analysis.h"
#include "model/tenths.h"
#include "model/wall_time.h"

namespace kalorvis {
namespace {

// 2026-03-09T00:00 on the wall clock.
const WallMinute kMonday = *parseIsoMinute("2026-03-09T00:00");

// Samples ten minutes apart from start, one per value.
std::vector<ArchivedSample> everyTenMinutes(WallMinute start, std::vector<std::int32_t> tenths) {
    std::vector<ArchivedSample> samples;
    // Value i lands at start + 10 * i, so the third of a list is 20 minutes in. The index is cast
    // first to keep the sum in WallMinute.
    for (std::size_t i = 0; i < tenths.size(); ++i)
        samples.push_back({start + 10 * static_cast<WallMinute>(i), tenths[i]});
    return samples;
}

TEST(PeriodFigures, NoSamplesGiveNoFirstNorLast) {
    const PeriodFigures f = periodFigures({});
    EXPECT_EQ(f.samples, 0u);
    // With no samples there is no minute to give, so both ends must test false before anyone reads
    // them.
    EXPECT_FALSE(f.first);
    EXPECT_FALSE(f.last);
    EXPECT_EQ(f.gaps, 0u);
}

TEST(PeriodFigures, ExtremesAtTheirFirstOccurrence) {
    // The lowest (17) twice and the highest (25) twice: the earlier ones count.
    const auto samples = everyTenMinutes(kMonday, {20, 17, 25, 17, 25, 20});
    const PeriodFigures f = periodFigures(samples);
    EXPECT_EQ(f.samples, 6u);
    EXPECT_EQ(f.first, kMonday);
    EXPECT_EQ(f.last, kMonday + 50);
    EXPECT_EQ(f.minTenths, 17);
    // 17 stands at minutes 10 and 30, 25 at 20 and 40. A comparison that also accepted equal
    // values would report 30 and 40 here.
    EXPECT_EQ(f.minAt, kMonday + 10);
    EXPECT_EQ(f.maxTenths, 25);
    EXPECT_EQ(f.maxAt, kMonday + 20);
}

TEST(PeriodFigures, ExtremeOnTheFirstSampleIsFound) {
    // With values all below zero, a highest that started from 0 would never come down to -10. The
    // lowest is the very first sample, so its minute has to be set before any comparison succeeds.
    const PeriodFigures f = periodFigures(everyTenMinutes(kMonday, {-30, -10, -20}));
    EXPECT_EQ(f.minTenths, -30);
    EXPECT_EQ(f.minAt, kMonday);
    EXPECT_EQ(f.maxTenths, -10);
    EXPECT_EQ(f.maxAt, kMonday + 10);
}

// The mean is taken to tenths the way the statistics window takes it, so
// halfway means follow its quotient, not a decimal rule.
TEST(PeriodFigures, MeanAsTheStatisticsWindowRoundsIt) {
    struct Row {
        std::vector<std::int32_t> tenths;
        std::int64_t mean;
    };
    // No common rule for halves fits these rows: 212.5 goes to 212 and 213.5 to 214, as half to
    // even would, yet 208.5 goes to 209 and -1.5 to -1. Changing the order of the arithmetic in
    // the mean can therefore break single rows.
    const Row rows[] = {
        {{212, 213}, 212},      {{213, 214}, 214},    {{214, 215}, 214}, {{208, 209}, 209},
        {{258, 259}, 258},      {{0, 1}, 0},          {{5, 6}, 6},       {{-1, 0}, 0},
        {{-2, -1}, -1},         {{-213, -212}, -212}, {{220, 240}, 230}, {{210, 210, 211}, 210},
        {{210, 211, 211}, 211}, {{195}, 195},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(periodFigures(everyTenMinutes(kMonday, row.tenths)).meanTenths, row.mean)
            << row.tenths.front() << ", " << row.tenths.back();
    }
}

TEST(PeriodFigures, GapsAreHolesOfMoreThanTenMinutes) {
    // 10 apart: none; 11 apart: one; a day apart: one.
    const std::vector<ArchivedSample> samples = {{kMonday, 40},
                                                 {kMonday + 10, 40},
                                                 {kMonday + 21, 40},
                                                 {kMonday + 31, 40},
                                                 {kMonday + 31 + 1440, 40}};
    // The holes run from minute 10 to 21 (11 minutes) and from 31 to 1471 (1440 minutes). The
    // limit is strict: exactly 10 minutes is the normal spacing.
    const auto gaps = findGaps(samples);
    ASSERT_EQ(gaps.size(), 2u);
    EXPECT_EQ(gaps[0].lastBefore, kMonday + 10);
    EXPECT_EQ(gaps[0].firstAfter, kMonday + 21);
    EXPECT_EQ(gaps[1].minutes(), 1440);
    // The count in the figures has to agree with the list that findGaps returns.
    EXPECT_EQ(periodFigures(samples).gaps, 2u);
}

TEST(PeriodFigures, CoverageIsTheShareOfTenMinuteSlotsHoldingASample) {
    struct Row {
        const char* what;
        std::vector<WallMinute> minutes;  // after kMonday
        double percent;
    };
    // Slots run from the first sample to the last, both included: minute m falls into slot m / 10.
    // Minutes 0, 15 and 40 fill slots 0, 1 and 4 of five, hence 60 percent; 0 and 720 fill two of
    // 73.
    const Row rows[] = {
        {"one sample", {0}, 100.0},
        {"every ten minutes", {0, 10, 20, 30, 40}, 100.0},
        {"one of five missing", {0, 10, 30, 40}, 80.0},
        {"two in one slot count once", {0, 3, 7, 10}, 100.0},
        {"off the grid", {0, 15, 40}, 60.0},
        {"half a day, then a sample", {0, 720}, 100.0 * 2 / 73},
    };
    for (const Row& row : rows) {
        std::vector<ArchivedSample> samples;
        for (WallMinute m : row.minutes) samples.push_back({kMonday + m, 50});
        EXPECT_DOUBLE_EQ(periodFigures(samples).coveragePercent, row.percent) << row.what;
    }
}

// The formula written out plainly, in long double.
double plainMkt(const std::vector<ArchivedSample>& samples) {
    // Tenths become kelvin, the exponentials are averaged, and the logarithm turns that average
    // back into a temperature. The samples must not be empty: 0 / 0 would give NaN.
    long double sum = 0;
    for (const auto& s : samples) sum += std::exp(-10000.0L / (s.tenths / 10.0L + 273.15L));
    return static_cast<double>(10000.0L / -std::log(sum / samples.size()) - 273.15L);
}

TEST(MeanKineticTemperature, AgreesWithTheFormula) {
    const std::vector<std::vector<std::int32_t>> cases = {
        {50}, {20, 80}, {40, 40, 40, 250}, {-200, -180, -190}, {-400, 600}, {21, 22, 23, 24, 25}};
    for (const auto& tenths : cases) {
        const auto samples = everyTenMinutes(kMonday, tenths);
        EXPECT_NEAR(meanKineticTemperature(samples), plainMkt(samples), 1e-9) << tenths.front();
    }
}

TEST(MeanKineticTemperature, EqualSamplesGiveTheirTemperatureAndPeaksWeighMore) {
    // The average of equal exponentials is that same exponential, so the logarithm gives back 4.5,
    // in degrees and not in tenths.
    EXPECT_NEAR(meanKineticTemperature(everyTenMinutes(kMonday, {45, 45, 45})), 4.5, 1e-9);
    // Warmer samples weigh more than in the arithmetic mean (5.0 here).
    const auto samples = everyTenMinutes(kMonday, {20, 80});
    EXPECT_GT(meanKineticTemperature(samples), 5.0);
    EXPECT_LT(meanKineticTemperature(samples), 8.0);
    EXPECT_DOUBLE_EQ(periodFigures(samples).mktCelsius, meanKineticTemperature(samples));
}

TEST(MeanKineticTemperature, AYearOfSamplesStaysFinite) {
    std::vector<ArchivedSample> samples;
    // 52560 is 365 days of 144 samples. The values sweep from -25.0 to 34.9 degrees again and
    // again.
    for (int i = 0; i < 52560; ++i) samples.push_back({kMonday + 10 * i, -250 + (i % 600)});
    const double mkt = meanKineticTemperature(samples);
    EXPECT_TRUE(std::isfinite(mkt));
    // The tolerance is wider than 1e-9 because rounding errors add up over so many terms.
    EXPECT_NEAR(mkt, plainMkt(samples), 1e-6);
}

TEST(DailyExtremes, EachWallClockDayItsLowestAndHighest) {
    const std::vector<ArchivedSample> samples = {
        {*parseIsoMinute("2026-02-28T23:40"), 30},  {*parseIsoMinute("2026-02-28T23:50"), 50},
        {*parseIsoMinute("2026-03-01T00:00"), -10}, {*parseIsoMinute("2026-03-01T12:00"), 80},
        {*parseIsoMinute("2026-03-01T23:59"), 20},  {*parseIsoMinute("2026-03-03T00:10"), 40},
    };
    const auto days = dailyExtremes(samples);
    // Days are cut at midnight, not by distance: 23:50 and 00:00 are ten minutes apart but belong
    // to different entries. 2 March has no samples and gets no entry, so 3 March follows 1 March
    // directly.
    ASSERT_EQ(days.size(), 3u);
    EXPECT_EQ(days[0].year, 2026);
    EXPECT_EQ(days[0].month, 2);
    EXPECT_EQ(days[0].day, 28);
    EXPECT_EQ(days[0].minTenths, 30);
    EXPECT_EQ(days[0].maxTenths, 50);
    EXPECT_EQ(days[0].samples, 2u);
    EXPECT_EQ(days[1].day, 1);
    EXPECT_EQ(days[1].month, 3);
    EXPECT_EQ(days[1].minTenths, -10);
    EXPECT_EQ(days[1].maxTenths, 80);
    EXPECT_EQ(days[1].samples, 3u);
    EXPECT_EQ(days[2].day, 3);
    EXPECT_EQ(days[2].samples, 1u);
    EXPECT_TRUE(dailyExtremes({}).empty());
}

TEST(TimeText, IsoMinuteBothWays) {
    struct Row {
        const char* text;
        bool valid;
    };
    const Row rows[] = {
        {"2026-03-09T09:40", true},
        {"1970-01-01T00:00", true},
        {"2024-02-29T23:59", true},
        {"2025-02-29T10:00", false},
        {"2026-13-01T10:00", false},
        {"2026-03-09T24:00", false},
        {"2026-03-09T09:60", false},
        {"2026-03-09 09:40", false},
        {"2026-03-09T9:40", false},
        {"2026-03-09T09:40:00", false},
        {"", false},
        {"2026-0a-09T09:40", false},
    };
    for (const Row& row : rows) {
        const auto minute = parseIsoMinute(row.text);
        EXPECT_EQ(minute.has_value(), row.valid) << row.text;
        // EXPECT_EQ does not stop the test, so an unexpected empty result must not be
        // dereferenced.
        if (minute) {
            EXPECT_EQ(isoMinute(*minute), row.text);
        }
    }
    EXPECT_EQ(*parseIsoMinute("1970-01-01T00:10"), 10);
    // Minutes before 1970 need division that rounds down: -1 / 1440 truncates to 0, which would
    // name the wrong day.
    EXPECT_EQ(isoMinute(-1), "1969-12-31T23:59");
}

TEST(TimeText, TenthsWithAFullStopShortest) {
    // -5 is the row to watch: -5 / 10 is 0 in integers and loses the sign, so the minus has to
    // come from the value itself. Whole degrees carry no ".0".
    const std::pair<std::int64_t, const char*> rows[] = {
        {215, "21.5"}, {-5, "-0.5"},      {210, "21"}, {0, "0"},
        {-180, "-18"}, {-1005, "-100.5"}, {1, "0.1"}};
    for (const auto& [tenths, text] : rows) EXPECT_EQ(tenthsText(tenths), text);
}

}  // namespace
}  // namespace kalorvis
