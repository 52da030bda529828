#include <gtest/gtest.h>

#include <cmath>
#include <tuple>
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
    for (std::size_t i = 0; i < tenths.size(); ++i)
        samples.push_back({start + 10 * static_cast<WallMinute>(i), tenths[i]});
    return samples;
}

TEST(PeriodFigures, NoSamplesGiveNoFirstNorLast) {
    const PeriodFigures f = periodFigures({});
    EXPECT_EQ(f.samples, 0u);
    EXPECT_FALSE(f.first);
    EXPECT_FALSE(f.last);
    EXPECT_TRUE(f.gaps.empty());
    EXPECT_FALSE(f.coverageHundredths);
}

TEST(PeriodFigures, ExtremesAtTheirFirstOccurrence) {
    // The lowest (17) twice and the highest (25) twice: the earlier ones count.
    const auto samples = everyTenMinutes(kMonday, {20, 17, 25, 17, 25, 20});
    const PeriodFigures f = periodFigures(samples);
    EXPECT_EQ(f.samples, 6u);
    EXPECT_EQ(f.first, kMonday);
    EXPECT_EQ(f.last, kMonday + 50);
    EXPECT_EQ(f.minTenths, 17);
    EXPECT_EQ(f.minAt, kMonday + 10);
    EXPECT_EQ(f.maxTenths, 25);
    EXPECT_EQ(f.maxAt, kMonday + 20);
}

TEST(PeriodFigures, ExtremeOnTheFirstSampleIsFound) {
    const PeriodFigures f = periodFigures(everyTenMinutes(kMonday, {-30, -10, -20}));
    EXPECT_EQ(f.minTenths, -30);
    EXPECT_EQ(f.minAt, kMonday);
    EXPECT_EQ(f.maxTenths, -10);
    EXPECT_EQ(f.maxAt, kMonday + 10);
}

// The mean is the exact sum of tenths divided in integers, halves rounded
// away from zero: the same digits in the window, the command line and the
// report (the statistics window of a downloaded log keeps its own rule).
TEST(PeriodFigures, MeanRoundsHalfTenthsAwayFromZero) {
    struct Row {
        std::vector<std::int32_t> tenths;
        std::int64_t mean;
    };
    const Row rows[] = {
        {{1, 2}, 2},        // 0.15 -> 0.2
        {{5, 6}, 6},        // 0.55 -> 0.6
        {{80, 81}, 81},     // 8.05 -> 8.1
        {{-1, -2}, -2},     // -0.15 -> -0.2
        {{-5, -6}, -6},     // -0.55 -> -0.6
        {{-80, -81}, -81},  // -8.05 -> -8.1
        {{0, 1}, 1},        // 0.05 -> 0.1
        {{-1, 0}, -1},      // -0.05 -> -0.1
        {{212, 213}, 213},
        {{213, 214}, 214},
        {{-213, -212}, -213},
        {{220, 240}, 230},
        {{210, 210, 211}, 210},
        {{210, 211, 211}, 211},
        {{-210, -211, -211}, -211},
        {{195}, 195},
        {{-1000, 1500}, 250},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(periodFigures(everyTenMinutes(kMonday, row.tenths)).meanTenths, row.mean)
            << row.tenths.front() << ", " << row.tenths.back();
    }
}

TEST(RoundedQuotient, HalvesAwayFromZeroOthersToTheNearest) {
    const std::tuple<std::int64_t, std::int64_t, std::int64_t> rows[] = {
        {15, 10, 2},   {-15, 10, -2}, {14, 10, 1},   {-14, 10, -1}, {16, 10, 2},
        {-16, 10, -2}, {25, 10, 3},   {-25, 10, -3}, {0, 7, 0},     {7, 7, 1},
        {1, 3, 0},     {2, 3, 1},     {-2, 3, -1},   {1, 2, 1},     {-1, 2, -1},
    };
    for (const auto& [numerator, denominator, expected] : rows)
        EXPECT_EQ(roundedQuotient(numerator, denominator), expected)
            << numerator << " / " << denominator;
}

TEST(PeriodFigures, GapsAreHolesOfMoreThanTenMinutes) {
    // 10 apart: none; 11 apart: one; a day apart: one.
    const std::vector<ArchivedSample> samples = {{kMonday, 40},
                                                 {kMonday + 10, 40},
                                                 {kMonday + 21, 40},
                                                 {kMonday + 31, 40},
                                                 {kMonday + 31 + 1440, 40}};
    const auto gaps = findGaps(samples);
    ASSERT_EQ(gaps.size(), 2u);
    EXPECT_EQ(gaps[0].lastBefore, kMonday + 10);
    EXPECT_EQ(gaps[0].firstAfter, kMonday + 21);
    EXPECT_EQ(gaps[1].minutes(), 1440);
    EXPECT_EQ(periodFigures(samples).gaps.size(), 2u);
}

// Without a period asked for, coverage runs from the first sample to the
// end of the last one's ten minutes.
TEST(PeriodFigures, OpenPeriodCoverageIsTheShareOfMinutesSamplesAccountFor) {
    struct Row {
        const char* what;
        std::vector<WallMinute> minutes;  // after kMonday
        std::int64_t hundredths;
    };
    const Row rows[] = {
        {"one sample", {0}, 10000},
        {"every ten minutes", {0, 10, 20, 30, 40}, 10000},
        {"one of five missing", {0, 10, 30, 40}, 8000},
        {"two in one slot count once", {0, 3, 7, 10}, 10000},
        {"off the grid", {0, 15, 40}, 6000},
        {"half a day, then a sample", {0, 720}, 273},  // 20 of 730 minutes, cut down
    };
    for (const Row& row : rows) {
        std::vector<ArchivedSample> samples;
        for (WallMinute m : row.minutes) samples.push_back({kMonday + m, 50});
        EXPECT_EQ(periodFigures(samples).coverageHundredths, row.hundredths) << row.what;
    }
}

// A period asked for: gaps and coverage over its minutes, up to the moment
// the archive last received anything where the period runs past it.
TEST(PeriodFigures, CoverageAndGapsAtThePeriodsEdges) {
    const WallMinute day = 24 * 60;
    // Samples every ten minutes on Monday 06:00 to 17:50 (72 samples).
    std::vector<ArchivedSample> monday;
    for (WallMinute m = 6 * 60; m < 18 * 60; m += 10) monday.push_back({kMonday + m, 40});
    struct Row {
        const char* what;
        std::vector<ArchivedSample> samples;
        Period period;
        std::optional<WallMinute> knownUntil;  // after kMonday
        // Expected: the span, the gaps (from, to after kMonday), coverage.
        WallMinute spanFrom, spanTo;
        std::vector<std::pair<WallMinute, WallMinute>> gaps;
        std::optional<std::int64_t> hundredths;
    };
    const Row rows[] = {
        {"period longer than the data on both sides",
         monday,
         {kMonday, kMonday + day - 1},
         3 * day,
         0,
         day - 1,
         {{0, 6 * 60}, {17 * 60 + 50, day - 1}},
         5000},
        {"period past the last reception: known up to it",
         monday,
         {kMonday, kMonday + 7 * day - 1},
         20 * 60,  // received Monday 20:00
         0,
         20 * 60,
         {{0, 6 * 60}, {17 * 60 + 50, 20 * 60}},
         720 * 10000 / 1201},
        {"received just after the last sample: nothing missing at the end",
         monday,
         {kMonday + 6 * 60, kMonday + 7 * day - 1},
         17 * 60 + 53,
         6 * 60,
         17 * 60 + 53,
         {},
         10000},
        {"a start less than ten minutes before the first sample is no gap",
         monday,
         {kMonday + 5 * 60 + 51, kMonday + 17 * 60 + 59},
         day,
         5 * 60 + 51,
         17 * 60 + 59,
         {},
         10000},
        {"a start ten minutes before the first sample is one",
         monday,
         {kMonday + 5 * 60 + 50, kMonday + 17 * 60 + 59},
         day,
         5 * 60 + 50,
         17 * 60 + 59,
         {{5 * 60 + 50, 6 * 60}},
         720 * 10000 / 730},
        {"empty period: one gap over what is known",
         {},
         {kMonday, kMonday + day - 1},
         3 * day,
         0,
         day - 1,
         {{0, day - 1}},
         0},
        {"period inside a gap (the samples around it are not the period's)",
         {},
         {kMonday + 60, kMonday + 120},
         3 * day,
         60,
         120,
         {{60, 120}},
         0},
        {"period after the last reception: nothing known",
         {},
         {kMonday + 2 * day, kMonday + 3 * day - 1},
         day,
         2 * day,
         day,
         {},
         std::nullopt},
        {"recorder's clock ahead of the computer's: its samples are known",
         monday,
         {kMonday + 6 * 60, kMonday + day - 1},
         17 * 60 + 45,
         6 * 60,
         17 * 60 + 50,
         {},
         10000},
        {"nothing ever received: the period's own end",
         {},
         {kMonday, kMonday + 59},
         std::nullopt,
         0,
         59,
         {{0, 59}},
         0},
    };
    for (const Row& row : rows) {
        std::optional<WallMinute> known;
        if (row.knownUntil) known = kMonday + *row.knownUntil;
        const PeriodFigures f = periodFigures(row.samples, row.period, known);
        EXPECT_EQ(f.span.from, kMonday + row.spanFrom) << row.what;
        EXPECT_EQ(f.span.to, kMonday + row.spanTo) << row.what;
        std::vector<std::pair<WallMinute, WallMinute>> gaps;
        for (const Gap& g : f.gaps)
            gaps.push_back({g.lastBefore - kMonday, g.firstAfter - kMonday});
        EXPECT_EQ(gaps, row.gaps) << row.what;
        EXPECT_EQ(f.coverageHundredths, row.hundredths) << row.what;
        // gaps says the same as the figures.
        const auto spanned = spanGaps(row.samples, countedSpan(row.samples, row.period, known));
        EXPECT_EQ(spanned.size(), f.gaps.size()) << row.what;
    }
}

TEST(PeriodFigures, APeriodOverNewYearCountsBothYearsDays) {
    const WallMinute newYear = *parseIsoMinute("2027-01-01T00:00");
    // 30 and 31 December logged, 1 January missing, 2 January logged.
    std::vector<ArchivedSample> samples;
    for (WallMinute m = newYear - 2 * 1440; m < newYear; m += 10) samples.push_back({m, -180});
    for (WallMinute m = newYear + 1440; m < newYear + 2 * 1440; m += 10)
        samples.push_back({m, -181});
    const Period period{newYear - 2 * 1440, newYear + 2 * 1440 - 1};
    const PeriodFigures f = periodFigures(samples, period, newYear + 10 * 1440);
    ASSERT_EQ(f.gaps.size(), 1u);
    EXPECT_EQ(isoMinute(f.gaps[0].lastBefore), "2026-12-31T23:50");
    EXPECT_EQ(isoMinute(f.gaps[0].firstAfter), "2027-01-02T00:00");
    EXPECT_EQ(f.coverageHundredths, 7500);
    const auto days = dailyExtremes(samples, *period.from, *period.to);
    ASSERT_EQ(days.size(), 4u);
    EXPECT_EQ(days[1].year, 2026);
    EXPECT_EQ(days[1].day, 31);
    EXPECT_EQ(days[1].samples, 144u);
    EXPECT_EQ(days[2].year, 2027);
    EXPECT_EQ(days[2].day, 1);
    EXPECT_FALSE(days[2].hasTemperatures());
    EXPECT_EQ(days[3].minTenths, -181);
}

// Values outside -100..150 °C (a sensor fault) are kept and counted, but are
// neither temperatures nor gaps.
TEST(PeriodFigures, ValuesOutsideTheSensorsRangeAreListedNotTaken) {
    struct Row {
        const char* what;
        std::vector<std::int32_t> tenths;
        std::size_t outOfRange;
        std::int32_t min, max;
        std::int64_t mean;
    };
    const Row rows[] = {
        {"sensor fault marks at both ends", {40, -32768, 60, 32767, 50}, 2, 40, 60, 50},
        {"the range's own ends are temperatures", {-1000, 1500}, 0, -1000, 1500, 250},
        {"just outside", {-1001, 40, 1501}, 2, 40, 40, 40},
        {"none out of range", {40, 41}, 0, 40, 41, 41},
    };
    for (const Row& row : rows) {
        const auto samples = everyTenMinutes(kMonday, row.tenths);
        const PeriodFigures f = periodFigures(samples);
        EXPECT_EQ(f.samples, row.tenths.size()) << row.what;
        EXPECT_EQ(f.outOfRange.size(), row.outOfRange) << row.what;
        EXPECT_EQ(f.temperatures(), row.tenths.size() - row.outOfRange) << row.what;
        EXPECT_EQ(f.minTenths, row.min) << row.what;
        EXPECT_EQ(f.maxTenths, row.max) << row.what;
        EXPECT_EQ(f.meanTenths, row.mean) << row.what;
        EXPECT_NEAR(f.mktCelsius, meanKineticTemperature(temperaturesOnly(samples)), 1e-12)
            << row.what;
        EXPECT_TRUE(f.gaps.empty()) << row.what;
        EXPECT_EQ(f.coverageHundredths, 10000) << row.what;
    }
    // Only faults: no temperature figure, the samples still counted.
    const PeriodFigures faults = periodFigures(everyTenMinutes(kMonday, {32767, -32768}));
    EXPECT_EQ(faults.temperatures(), 0u);
    EXPECT_EQ(faults.outOfRange.size(), 2u);
    EXPECT_EQ(faults.outOfRange[1].tenths, -32768);
    EXPECT_EQ(faults.mktCelsius, 0);
    const auto days = dailyExtremes(everyTenMinutes(kMonday, {32767, 40}));
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].samples, 1u);
    EXPECT_EQ(days[0].outOfRange, 1u);
    EXPECT_EQ(days[0].maxTenths, 40);
}

// The formula written out plainly, in long double.
double plainMkt(const std::vector<ArchivedSample>& samples) {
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
    EXPECT_NEAR(meanKineticTemperature(everyTenMinutes(kMonday, {45, 45, 45})), 4.5, 1e-9);
    // Warmer samples weigh more than in the arithmetic mean (5.0 here).
    const auto samples = everyTenMinutes(kMonday, {20, 80});
    EXPECT_GT(meanKineticTemperature(samples), 5.0);
    EXPECT_LT(meanKineticTemperature(samples), 8.0);
    EXPECT_DOUBLE_EQ(periodFigures(samples).mktCelsius, meanKineticTemperature(samples));
}

TEST(MeanKineticTemperature, AYearOfSamplesStaysFinite) {
    std::vector<ArchivedSample> samples;
    for (int i = 0; i < 52560; ++i) samples.push_back({kMonday + 10 * i, -250 + (i % 600)});
    const double mkt = meanKineticTemperature(samples);
    EXPECT_TRUE(std::isfinite(mkt));
    EXPECT_NEAR(mkt, plainMkt(samples), 1e-6);
}

TEST(DailyExtremes, EachWallClockDayItsLowestAndHighest) {
    const std::vector<ArchivedSample> samples = {
        {*parseIsoMinute("2026-02-28T23:40"), 30},  {*parseIsoMinute("2026-02-28T23:50"), 50},
        {*parseIsoMinute("2026-03-01T00:00"), -10}, {*parseIsoMinute("2026-03-01T12:00"), 80},
        {*parseIsoMinute("2026-03-01T23:59"), 20},  {*parseIsoMinute("2026-03-03T00:10"), 40},
    };
    const auto days = dailyExtremes(samples);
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
        if (minute) {
            EXPECT_EQ(isoMinute(*minute), row.text);
        }
    }
    EXPECT_EQ(*parseIsoMinute("1970-01-01T00:10"), 10);
    EXPECT_EQ(isoMinute(-1), "1969-12-31T23:59");
}

TEST(TimeText, TenthsWithAFullStopShortest) {
    const std::pair<std::int64_t, const char*> rows[] = {
        {215, "21.5"}, {-5, "-0.5"},      {210, "21"}, {0, "0"},
        {-180, "-18"}, {-1005, "-100.5"}, {1, "0.1"}};
    for (const auto& [tenths, text] : rows) EXPECT_EQ(tenthsText(tenths), text);
}

TEST(FigureTexts, CoverageMktAndDurationsOneWayEverywhere) {
    const std::pair<std::string, std::string> rows[] = {
        {coverageText(10000, ","), "100,00"},
        {coverageText(9996, ","), "99,96"},
        {coverageText(5, "."), "0.05"},
        {coverageText(0, ","), "0,00"},
        {mktText(4.3617, ","), "4,36"},
        {mktText(4.3651, "."), "4.37"},
        {mktText(-0.004, ","), "0,00"},
        {mktText(-18.125001, ","), "-18,13"},
        {durationInWords(0), "0 min"},
        {durationInWords(40), "40 min"},
        {durationInWords(120), "2 h"},
        {durationInWords(150), "2 h 30 min"},
        {durationInWords(1440), "1 dzień"},
        {durationInWords(1440 + 61), "1 dzień 1 h 1 min"},
        {durationInWords(3 * 1440 + 250), "3 dni 4 h 10 min"},
        {durationInWords(22 * 1440), "22 dni"},
    };
    for (const auto& [got, expected] : rows) EXPECT_EQ(got, expected);
}

}  // namespace
}  // namespace kalorvis
