/*
 * Checks the way back from report text to samples. The reader takes the start date from the line
 * under its title and hour, minute and temperature from each row, and works out each sample's date
 * itself, since the rows carry none. Lines that do not fit the row form are passed over, and
 * without a valid start date nothing is returned. Table cases feed it handwritten text, good and
 * damaged; a second set renders whole logs and reads them back, which holds renderer and reader to
 * the same format. The step to the next day is also tested alone.
 */
#include "report/report_reader.h"
#include "model/wall_time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "report/report_renderer.h"
#include "tests/support/dated_sample_printing.h"
#include "tests/support/log_state.h"

namespace kalorvis {
namespace {

// Tenths of a degree as the reader gives them back.
constexpr TempValue tenths(int value) {
    // Temperatures are counted in ten-thousandths of a degree: 21.5 degrees is 215 tenths, so 215
    // 000. The cast comes first so that the product is formed in TempValue.
    return static_cast<TempValue>(value) * 1000;
}

DatedSample at(int year, int month, int day, int hour, int minute, int tenthsOfDegree) {
    return {{year, month, day, hour, minute}, tenths(tenthsOfDegree)};
}

std::string paneTextOf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// A report as the pane holds it, with the given start line and rows.
std::string report(const std::string& startLine, const std::vector<std::string>& rows) {
    // The order matters, because the reader takes the line below the start title as the date. The
    // frame and headings are lines it has to pass over.
    std::vector<std::string> lines = {
        "Data pobrania: ",
        "07 październik 2024",
        "  ",
        "Data rozpoczecia rejestracji: ",
        startLine,
        "  ",
        "    ----------------------------------------------",
        "    |  Godzina   |   Temperatura   |",
        "    ----------------------------------------------",
    };
    lines.insert(lines.end(), rows.begin(), rows.end());
    return paneTextOf(lines);
}

// The rows of the worked example: 9.40 to 10.10.
const std::vector<std::string> kExampleRows = {
    "         9.40                 21,5 °C",
    "         9.50                 21,4 °C",
    "         10.00               21 °C",
    "         10.10               -0,5 °C",
};

// The date comes from the start line and the rows supply the rest. The last row, -0,5, becomes -5
// tenths: its minus sign stands before a whole part of zero and must not get lost.
const std::vector<DatedSample> kExampleSamples = {
    at(2024, 10, 6, 9, 40, 215),
    at(2024, 10, 6, 9, 50, 214),
    at(2024, 10, 6, 10, 0, 210),
    at(2024, 10, 6, 10, 10, -5),
};

struct ReadCase {
    const char* name;
    std::string paneText;
    std::vector<DatedSample> expected;
};

class ReadLogReportTest : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadLogReportTest, GivesTheDatedSamples) {
    const ReadCase& c = GetParam();
    EXPECT_EQ(readLogReport(c.paneText, ","), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, ReadLogReportTest,
    ::testing::Values(
        ReadCase{"WorkedExample", report("6 październik 2024", kExampleRows), kExampleSamples},
        ReadCase{"AcrossMidnight",
                 report("6 październik 2024", {"         23.40               19,5 °C",
                                               "         23.50               19,4 °C",
                                               "         0.00                 19,3 °C",
                                               "         0.10                 19 °C"}),
                 {at(2024, 10, 6, 23, 40, 195), at(2024, 10, 6, 23, 50, 194),
                  at(2024, 10, 7, 0, 0, 193), at(2024, 10, 7, 0, 10, 190)}},
        ReadCase{"AcrossTheNewYear",
                 report("31 grudzień 2025", {"         23.50               -3,5 °C",
                                             "         0.00                 -3,6 °C"}),
                 {at(2025, 12, 31, 23, 50, -35), at(2026, 1, 1, 0, 0, -36)}},
        ReadCase{
            "AcrossTheEndOfFebruaryInALeapYear",
            report("28 luty 2024",
                   {"         23.50               1 °C", "         0.00                 2 °C",
                    "         0.00                 3 °C"}),
            // The same time twice: a whole day lies between the rows.
            {at(2024, 2, 28, 23, 50, 10), at(2024, 2, 29, 0, 0, 20), at(2024, 3, 1, 0, 0, 30)}},
        ReadCase{"MonthAsANumber", report("6 10 2024", kExampleRows), kExampleSamples},
        ReadCase{"MonthNumberTooHigh", report("6 13 2024", kExampleRows), {}},
        ReadCase{"MonthNumberZero", report("6 0 2024", kExampleRows), {}},
        ReadCase{"MonthInTheGenitive", report("6 października 2024", kExampleRows),
                 kExampleSamples},
        ReadCase{"MonthInCapitals", report("6 PAŹDZIERNIKA 2024", kExampleRows), kExampleSamples},
        ReadCase{"MonthWithoutDiacritics", report("6 pazdziernik 2024", kExampleRows),
                 kExampleSamples},
        ReadCase{"DayTheMonthHasNot", report("30 luty 2024", kExampleRows), {}},
        ReadCase{"UnknownMonthName", report("6 brumaire 2024", kExampleRows), {}},
        ReadCase{"RowDeleted",
                 report("6 październik 2024", {"         23.40               19,5 °C",
                                               "         0.00                 19,3 °C",
                                               "         0.10                 19 °C"}),
                 {at(2024, 10, 6, 23, 40, 195), at(2024, 10, 7, 0, 0, 193),
                  at(2024, 10, 7, 0, 10, 190)}},
        ReadCase{"RowsDamaged",
                 report("6 październik 2024",
                        {
                            "         9.40                 21,5 °C",
                            "         9.5O                 21,4 °C",     // letter O for a zero
                            "         10.00               21;0 °C",      // not a decimal separator
                            "         10.10               -0,5",         // no unit
                            "         25.00               20 °C",        // no such hour
                            "         10.60               20 °C",        // no such minute
                            "         10.20               20,12345 °C",  // too many decimals
                            "         10.30               -- °C",
                            "         10.40               20,5 °C and more",
                            "         10.45               123456 °C",  // beyond any sample
                            "         10.50               19,9 °C",
                        }),
                 {at(2024, 10, 6, 9, 40, 215), at(2024, 10, 6, 10, 50, 199)}},
        ReadCase{"UnitDegreesCelsiusMissingItsSpace",
                 report("6 październik 2024", {"         9.40                 21,5°C"}),
                 {}},
        ReadCase{"FullStopAsSeparatorAndTrailingSpaces",
                 report("6 październik 2024", {"9.40 21.5 °C  ", "\t9.50\t21,4\t°C"}),
                 {at(2024, 10, 6, 9, 40, 215), at(2024, 10, 6, 9, 50, 214)}},
        ReadCase{"EmptyPane", "", {}}, ReadCase{"PaneWithOneEmptyLine", "\r\n", {}},
        ReadCase{"HeaderWithoutRows", report("6 październik 2024", {}), {}},
        ReadCase{"RowsWithoutAStartDate", paneTextOf(kExampleRows), {}},
        ReadCase{"StartLineMissing",
                 paneTextOf({"Data rozpoczecia rejestracji: ", kExampleRows[0], kExampleRows[1]}),
                 // The line under the title is taken as the date and is none.
                 {}},
        ReadCase{"LoneLineFeedsAndNoFinalBreak",
                 "Data rozpoczecia rejestracji: \n6 październik 2024\n" + kExampleRows[0] + "\n" +
                     kExampleRows[1],
                 {at(2024, 10, 6, 9, 40, 215), at(2024, 10, 6, 9, 50, 214)}},
        ReadCase{"TwoReportsOneUnderTheOther",
                 report("6 październik 2024", {kExampleRows[0]}) +
                     report("1 marzec 2026", {"         0.00                 5 °C"}),
                 {at(2024, 10, 6, 9, 40, 215), at(2026, 3, 1, 0, 0, 50)}},
        ReadCase{"MinuteWithoutLeadingZero",
                 // A log started off the ten-minute grid is written 9.9, 9.19 ...
                 report("9 wrzesień 2024", {"         9.9                 231,3 °C",
                                            "         9.19                 231,3 °C"}),
                 {at(2024, 9, 9, 9, 9, 2313), at(2024, 9, 9, 9, 19, 2313)}}),
    [](const ::testing::TestParamInfo<ReadCase>& p) { return p.param.name; });

TEST(ReadLogReport, TakesTheLocalesSeparator) {
    const std::string text =
        report("6 październik 2024", {"         9.40                 21·5 °C"});
    EXPECT_EQ(readLogReport(text, "·"), std::vector<DatedSample>{at(2024, 10, 6, 9, 40, 215)});
    // With a comma as separator the same row counts as damaged. The full stop is accepted beside
    // the comma in the table above, but a middle dot has to be asked for.
    EXPECT_TRUE(readLogReport(text, ",").empty());
}

// Renders a log and reads the report back: every rendered sample comes back
// with its time, and the dates follow the rows over the days.
struct RoundTripCase {
    // The words are raw samples in tenths of a degree, ten minutes apart from the given start. No
    // year is given, as the log itself has none.
    const char* name;
    int startDay, startMonth, hour, minute;
    std::vector<std::int16_t> words;
    LocaleInfo locale;
};

DeviceState stateFor(const RoundTripCase& c) {
    return testing_support::logState(c.startDay, c.startMonth, c.hour, c.minute, c.words);
}

class RenderThenRead : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(RenderThenRead, GivesBackEverySample) {
    const RoundTripCase& c = GetParam();
    DeviceState state = stateFor(c);
    // Downloaded a week after the start; the start line carries that year.
    const LocalDateTime now{2026, 12, 31, 8, 0, 0};
    // The renderer gets the year from the download time, so each case has to start before that
    // moment within 2026 for the expected dates to hold.
    const std::string text = paneTextOf(RenderLogReport(state, now, c.locale));

    const auto samples = readLogReport(text, c.locale.decimalSeparator);
    ASSERT_EQ(samples.size(), c.words.size());
    // The expected time is walked forward separately, ten minutes a row, without the reader's rule
    // for a new day.
    SampleTime expected{2026, c.startMonth, c.startDay, c.hour, c.minute};
    for (std::size_t i = 0; i < samples.size(); ++i) {
        ASSERT_EQ(samples[i].time, expected) << "sample " << i;
        ASSERT_EQ(samples[i].temperature, wordToTemperature(c.words[i])) << "sample " << i;
        expected.minute += 10;
        // A log off the ten-minute grid carries its odd minutes along: 9.59 plus ten is 69
        // minutes, which becomes 10.09.
        if (expected.minute >= 60) expected.minute -= 60, ++expected.hour;
        if (expected.hour == 24) {
            // The hour is cleared here and nextDay moves the date. The minute has to come through
            // unchanged, as the walk goes on from the result.
            expected.hour = 0;
            expected = nextDay(expected);
        }
    }
}

std::vector<std::int16_t> fullLogOf(std::int16_t word) {
    return std::vector<std::int16_t>(399, word);
}

// Every value a sample word can hold, spread over a full log.
std::vector<std::int16_t> fullLogAcrossTheRange() {
    std::vector<std::int16_t> words;
    // Steps of 164 run from -32768 to -32768 + 398 x 164 = 32504, which still fits a 16-bit word.
    // None of them is 2500, the word that ends a log: the nearest are 2492 and 2656.
    for (int i = 0; i < 399; ++i) words.push_back(static_cast<std::int16_t>(-32768 + i * 164));
    // The top of the range, which the steps miss, then zero and -0.5 degrees. They overwrite three
    // of the lowest steps, so the length stays 399.
    words[1] = 32767;
    words[2] = 0;
    words[3] = -5;
    return words;
}

LocaleInfo fullStopLocale() {
    LocaleInfo locale = LocaleInfo::polish();
    // The separator alone differs from the Polish locale, so the month names still have to be
    // recognised.
    locale.decimalSeparator = ".";
    return locale;
}

// 0x0909 is 2313, or 231.3 degrees. From first to last sample a full log spans 398 x 10 minutes, 2
// days 18 h 20 min, so the one from 30 December 0.00 ends on 1 January at 18.20 and the reader has
// to raise the year by itself.
INSTANTIATE_TEST_SUITE_P(
    Logs, RenderThenRead,
    ::testing::Values(
        // The event byte 9 in every field: 9 September, 9.09, samples 0x0909.
        RoundTripCase{"FullLogOfBytes9", 9, 9, 9, 9, fullLogOf(0x0909), LocaleInfo::polish()},
        RoundTripCase{"FullLogAcrossTheRange", 24, 12, 23, 40, fullLogAcrossTheRange(),
                      LocaleInfo::polish()},
        RoundTripCase{"FullStopLocaleIntoTheNewYear", 30, 12, 0, 0, fullLogAcrossTheRange(),
                      fullStopLocale()},
        RoundTripCase{"OneSample", 1, 1, 0, 0, {-1}, LocaleInfo::polish()}),
    [](const ::testing::TestParamInfo<RoundTripCase>& p) { return p.param.name; });

struct DayCase {
    SampleTime day;
    SampleTime next;
};

// A year divisible by 100 is a leap year only if 400 divides it too: 2000 has a 29 February, 2100
// has none.
TEST(NextDay, CrossesMonthsYearsAndLeapDays) {
    const DayCase cases[] = {
        {{2024, 10, 6}, {2024, 10, 7}}, {{2024, 10, 31}, {2024, 11, 1}},
        {{2025, 12, 31}, {2026, 1, 1}}, {{2024, 2, 28}, {2024, 2, 29}},
        {{2023, 2, 28}, {2023, 3, 1}},  {{2100, 2, 28}, {2100, 3, 1}},
        {{2000, 2, 28}, {2000, 2, 29}}, {{2024, 4, 30}, {2024, 5, 1}},
    };
    for (const DayCase& c : cases) {
        // Prints the date that failed, since all the cases share one test.
        EXPECT_EQ(nextDay(c.day), c.next) << c.day.year << "-" << c.day.month << "-" << c.day.day;
    }
}

}  // namespace
}  // namespace kalorvis
