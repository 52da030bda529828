/*
 * Checks report periods and the Polish texts of a report against tables of worked cases. Dates
 * become minute counts through one helper, so the expected bounds are plain arithmetic on whole
 * minutes. The period cases pass the current time in as a value, which keeps the results
 * independent of the clock.
 */
#include <gtest/gtest.h>

#include "graphics/report_period.h"
#include "graphics/report_texts.h"
#include "model/wall_time.h"
#include "report/chart_data.h"

namespace kalorvis {
namespace {

// Hour and minute default to midnight, so a bare date is the first minute of its day and "- 1"
// steps back to 23:59 of the day before.
WallMinute at(int y, int mo, int d, int h = 0, int mi = 0) {
    return minutesSinceEpoch(SampleTime{y, mo, d, h, mi});
}

// Both bounds belong to the period: a full day runs from 0:00 to 23:59. Taking 1 from the next
// period's start also spares the table month lengths: at(2024, 3, 1) - 1 is 29 February 23:59.
TEST(ReportPeriod, PresetsEndBeforeTheDayOfNow) {
    struct Case {
        ReportPreset preset;
        WallMinute now;
        WallMinute from;
        WallMinute to;
    } cases[] = {
        // Wednesday 16 December 2026: the week of 7 to 13 December.
        {ReportPreset::LastFullWeek, at(2026, 12, 16, 9, 30), at(2026, 12, 7),
         at(2026, 12, 14) - 1},
        // On a Monday the week just ended is the one.
        {ReportPreset::LastFullWeek, at(2026, 12, 14, 0, 0), at(2026, 12, 7), at(2026, 12, 14) - 1},
        // On a Sunday, the week before this one.
        {ReportPreset::LastFullWeek, at(2026, 12, 13, 23, 59), at(2026, 11, 30),
         at(2026, 12, 7) - 1},
        // Across a year.
        {ReportPreset::LastFullWeek, at(2027, 1, 2, 12), at(2026, 12, 21), at(2026, 12, 28) - 1},
        {ReportPreset::LastFullDay, at(2026, 3, 1, 8), at(2026, 2, 28), at(2026, 3, 1) - 1},
        {ReportPreset::LastFullMonth, at(2026, 3, 31, 23, 59), at(2026, 2, 1), at(2026, 3, 1) - 1},
        {ReportPreset::LastFullMonth, at(2027, 1, 1), at(2026, 12, 1), at(2027, 1, 1) - 1},
        {ReportPreset::LastFullMonth, at(2024, 3, 5), at(2024, 2, 1), at(2024, 3, 1) - 1},
    };
    for (const Case& c : cases) {
        const Period period = reportPeriod(c.preset, c.now);
        // The cases share these lines, so the message gives the case's current time to tell them
        // apart.
        EXPECT_EQ(period.from, c.from) << reportMinuteText(c.now);
        EXPECT_EQ(period.to, c.to) << reportMinuteText(c.now);
    }
}

// Integer inputs are scaled: -5 tenths of a degree give -0,5 and 9999 hundredths of a percent give
// 99,99. Durations are in minutes and leave out zero units, except that 0 itself gives "0 min";
// the 250 left after three days is 4 h 10 min.
TEST(ReportTexts, WriteNumbersAndTimesThePolishWay) {
    const struct {
        std::string got;
        std::string expected;
    } cases[] = {
        {reportMinuteText(at(2026, 3, 9, 9, 40)), "09.03.2026 9:40"},
        {reportPeriodText(at(2026, 12, 7), at(2026, 12, 14) - 1),
         "07.12.2026 0:00 \u2013 13.12.2026 23:59"},
        {reportDegreesText(-5, ","), "-0,5 \u00B0C"},
        {reportDegreesText(80, ","), "8,0 \u00B0C"},  // one decimal, whole degrees too
        {reportMktText(4.3617, ","), "4,36 \u00B0C"},
        {reportCoverageText(10000, ","), "100,00 %"},
        {reportCoverageText(9999, ","), "99,99 %"},
        {reportDurationText(0), "0 min"},
        {reportDurationText(40), "40 min"},
        {reportDurationText(120), "2 h"},
        {reportDurationText(150), "2 h 30 min"},
        // The window's words: one duration text everywhere.
        {reportDurationText(3 * 1440 + 250), "3 dni 4 h 10 min"},
        {reportDurationText(1440), "1 dzień"},
    };
    for (const auto& c : cases) EXPECT_EQ(c.got, c.expected);
}

}  // namespace
}  // namespace kalorvis
