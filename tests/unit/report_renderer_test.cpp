/*
 * Checks the text report built from a logged series of samples: a nine-line heading, then one row
 * per ten-minute sample. A table of cases goes through stateFor into RenderLogReport, and the
 * returned lines are joined and compared with the expected text as a whole. Rendering also changes
 * the DeviceState it is given, moving its cursor and its clock, so the tests check the state
 * afterwards too. Separate tests cover a state without samples, a full table, an end beyond the
 * table, the month names and the system's Polish locale.
 */
#include "report/report_renderer.h"
#include "tests/support/log_state.h"

#include <gtest/gtest.h>

#include <clocale>
#include <string>
#include <vector>

namespace kalorvis {
namespace {

// n must not be negative: the cast would turn -1 into a huge length and the string constructor
// would throw.
std::string spaces(int n) {
    return std::string(static_cast<std::size_t>(n), ' ');
}

// Ends every line with a newline, the last one included, so an expected text must end in "\n" too.
std::string joined(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// The header of a report downloaded on 7 October 2024, before its start line.
std::string headerBeforeStart() {
    // The download day is padded to two digits ("07"), unlike the start day further down, which
    // stays "6".
    return "Data pobrania: \n07 październik 2024\n  \n";
}

// Four lines, the first of them two spaces. With the three lines before the start and the two
// start lines they make the nine of an empty report.
const char* const kTableHead =
    "  \n"
    "    ----------------------------------------------\n"
    "    |  Godzina   |   Temperatura   |\n"
    "    ----------------------------------------------\n";

// One log and the report it must give. The clock fields go into the state, and the same clock is
// checked again once rendering has moved it.
struct RenderCase {
    const char* name;
    LocalDateTime now;
    // The log holds no year, so the report takes it from now: a start of 3 January read on 2
    // January 2025 becomes 2024, while 2 January stays in 2025. The month is compared before the
    // day, so 27 February read on 2 March is still 2025.
    int startDay;
    // A month outside 1 to 12 is printed as its number and keeps the download's year, as in "6 13
    // 2024", although 13 is greater than 10.
    int startMonth;
    int hour;
    int minute;
    std::vector<std::int16_t> words;  // samples in tenths of a degree
    std::string expected;
    // The clock moves ten minutes for each row, the last one included, so it ends at the time of
    // the next sample: 9:40 with four samples ends at 10:20. An empty log leaves it where it was.
    int hourAfter;
    int minuteAfter;
};

DeviceState stateFor(const RenderCase& c) {
    DeviceState state =
        testing_support::logState(c.startDay, c.startMonth, c.hour, c.minute, c.words);
    state.SampleIndex = 77;  // stale cursor from an earlier user
    return state;
}

// Only the date reaches the report; the time 14:03:12 appears in no expected text.
const LocalDateTime kOct7{2024, 10, 7, 14, 3, 12};

std::string startLine(const std::string& date) {
    return "Data rozpoczecia rejestracji: \n" + date + "\n" + kTableHead;
}

class RenderLogReportTest : public ::testing::TestWithParam<RenderCase> {};

TEST_P(RenderLogReportTest, GivesTheWholeReport) {
    // The case is const and shared, so the renderer works on a state built afresh from it.
    const RenderCase& c = GetParam();
    DeviceState state = stateFor(c);
    const auto lines = RenderLogReport(state, c.now, LocaleInfo::polish());
    EXPECT_EQ(joined(lines), c.expected);
    // The stale cursor from stateFor must not matter: rendering starts again at the first entry
    // and stops on the end.
    EXPECT_EQ(state.SampleIndex, state.SampleEnd);
    EXPECT_EQ(state.LogHour, c.hourAfter);
    EXPECT_EQ(state.LogMinute, c.minuteAfter);
}

// Rows start with nine spaces. The gap before the temperature is 17 spaces for a one-digit hour
// and 15 for a longer one, whatever the length of the minutes: "0.5" still gets 17. Minute 0
// prints as "00", but 5 prints as "5". The first row shows the start as stored, and rollover
// begins with the second: 255.250 plus ten minutes is 260 minutes, so four hours are carried, 259
// modulo 24 gives 19, and the row reads 19.20. Case names become test names, so they must be
// unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Reports, RenderLogReportTest,
    ::testing::Values(
        // The worked example, byte for byte.
        RenderCase{"WorkedExample",
                   kOct7,
                   6,
                   10,
                   9,
                   40,
                   {215, 214, 210, -5},
                   "Data pobrania: \n"
                   "07 październik 2024\n"
                   "  \n"
                   "Data rozpoczecia rejestracji: \n"
                   "6 październik 2024\n"
                   "  \n"
                   "    ----------------------------------------------\n"
                   "    |  Godzina   |   Temperatura   |\n"
                   "    ----------------------------------------------\n"
                   "         9.40                 21,5 °C\n"
                   "         9.50                 21,4 °C\n"
                   "         10.00               21 °C\n"
                   "         10.10               -0,5 °C\n",
                   10,
                   20},
        RenderCase{"MidnightRollover",
                   kOct7,
                   6,
                   10,
                   23,
                   40,
                   {200, 201, 202, 203},
                   headerBeforeStart() + startLine("6 październik 2024") + spaces(9) + "23.40" +
                       spaces(15) + "20 °C\n" + spaces(9) + "23.50" + spaces(15) + "20,1 °C\n" +
                       spaces(9) + "0.00" + spaces(17) + "20,2 °C\n" + spaces(9) + "0.10" +
                       spaces(17) + "20,3 °C\n",
                   0,
                   20},
        RenderCase{"MinutesZeroAndTen",
                   kOct7,
                   6,
                   10,
                   0,
                   0,
                   {0, -1000},
                   headerBeforeStart() + startLine("6 październik 2024") + spaces(9) + "0.00" +
                       spaces(17) + "0 °C\n" + spaces(9) + "0.10" + spaces(17) + "-100 °C\n",
                   0,
                   20},
        RenderCase{"EmptyLog",
                   kOct7,
                   6,
                   10,
                   9,
                   40,
                   {},
                   headerBeforeStart() + startLine("6 październik 2024"),
                   9,
                   40},
        RenderCase{"MonthAboveTable",
                   kOct7,
                   6,
                   13,
                   9,
                   40,
                   {},
                   headerBeforeStart() + startLine("6 13 2024"),
                   9,
                   40},
        RenderCase{"MonthZero",
                   kOct7,
                   6,
                   0,
                   9,
                   40,
                   {},
                   headerBeforeStart() + startLine("6 0 2024"),
                   9,
                   40},
        RenderCase{"MonthFromByte",
                   kOct7,
                   31,
                   255,
                   9,
                   40,
                   {},
                   headerBeforeStart() + startLine("31 255 2024"),
                   9,
                   40},
        // A start later in the calendar than the download lies in the year before.
        RenderCase{"StartedLastYear",
                   {2025, 1, 2, 8, 0, 0},
                   28,
                   12,
                   9,
                   40,
                   {},
                   "Data pobrania: \n02 styczeń 2025\n  \n" + startLine("28 grudzień 2024"),
                   9,
                   40},
        RenderCase{"StartedDayAfterDownloadDay",
                   {2025, 1, 2, 8, 0, 0},
                   3,
                   1,
                   9,
                   40,
                   {},
                   "Data pobrania: \n02 styczeń 2025\n  \n" + startLine("3 styczeń 2024"),
                   9,
                   40},
        RenderCase{"StartedOnDownloadDay",
                   {2025, 1, 2, 8, 0, 0},
                   2,
                   1,
                   9,
                   40,
                   {},
                   "Data pobrania: \n02 styczeń 2025\n  \n" + startLine("2 styczeń 2025"),
                   9,
                   40},
        RenderCase{"StartedEarlierThisYear",
                   {2025, 3, 2, 8, 0, 0},
                   27,
                   2,
                   9,
                   40,
                   {},
                   "Data pobrania: \n02 marzec 2025\n  \n" + startLine("27 luty 2025"),
                   9,
                   40},
        // Starts outside a real time of day roll over at 60 minutes or more and
        // 24 hours or more.
        RenderCase{"MinuteOffTheTenMinuteGrid",
                   kOct7,
                   6,
                   10,
                   23,
                   55,
                   {10, 20, 30},
                   headerBeforeStart() + startLine("6 październik 2024") + spaces(9) + "23.55" +
                       spaces(15) + "1 °C\n" + spaces(9) + "0.5" + spaces(17) + "2 °C\n" +
                       spaces(9) + "0.15" + spaces(17) + "3 °C\n",
                   0,
                   25},
        RenderCase{"HourAndMinuteFromBytes",
                   kOct7,
                   6,
                   10,
                   255,
                   250,
                   {10, 20},
                   headerBeforeStart() + startLine("6 październik 2024") + spaces(9) + "255.250" +
                       spaces(15) + "1 °C\n" + spaces(9) + "19.20" + spaces(15) + "2 °C\n",
                   19,
                   30}),
    [](const ::testing::TestParamInfo<RenderCase>& p) { return p.param.name; });

TEST(RenderLogReport, NeverDownloadedStateGivesHeaderOnly) {
    DeviceState state;  // SampleEnd 0
    const auto lines = RenderLogReport(state, kOct7, LocaleInfo::polish());
    // The heading alone: three lines for the download date, two for the start and four for the
    // table head.
    EXPECT_EQ(lines.size(), 9u);
    // The cursor is set to the first entry before the end is looked at, so it rests at 1 here and
    // not at SampleEnd.
    EXPECT_EQ(state.SampleIndex, 1);
}

TEST(RenderLogReport, FullTableEndsAtTheLastEntry) {
    DeviceState state;
    // Fills everything but the last entry, which takes the terminator. SampleEnd is exclusive, so
    // 399 of the 400 entries become rows.
    for (int e = SampleTable::kFirst; e < SampleTable::kLast; ++e) state.Samples[e] = 215000;
    state.Samples[SampleTable::kLast] = wordToTemperature(LogTerminator);
    state.SampleEnd = SampleTable::kLast;
    const auto lines = RenderLogReport(state, kOct7, LocaleInfo::polish());
    EXPECT_EQ(lines.size(), 9u + 399u);
    EXPECT_EQ(state.SampleIndex, SampleTable::kLast);
}

TEST(RenderLogReport, CursorPastTheTableNeverReadsOutsideIt) {
    DeviceState state;
    state.SampleEnd = 1000;
    // Declared outside the assertion because the macro runs its statement in a block of its own.
    std::vector<std::string> lines;
    ASSERT_NO_THROW(lines = RenderLogReport(state, kOct7, LocaleInfo::polish()));
    // The end of 1000 is cut to the table, so each of its 400 entries gives a row.
    EXPECT_EQ(lines.size(), 9u + 400u);
}

TEST(MonthNames, IndexedByMonthNumber) {
    // Entry 0 only makes the index equal the month number. The size is asserted first so that the
    // lookups below stay inside the table.
    ASSERT_EQ(MonthNames.size(), 13u);
    EXPECT_EQ(MonthNames[1], "styczeń");
    EXPECT_EQ(MonthNames[10], "październik");
    EXPECT_EQ(MonthNames[12], "grudzień");
}

// The download date's month name and the decimal separator come from the
// system's locale.
TEST(RenderLogReport, UsesTheInstalledPolishLocale) {
    // Copied at once, because a later setlocale call may overwrite the text this pointer leads to.
    const std::string previous = std::setlocale(LC_ALL, nullptr);
    if (std::setlocale(LC_ALL, "pl_PL.UTF-8") == nullptr) {
        GTEST_SKIP() << "pl_PL.UTF-8 is not installed (scripts/setup.sh generates it)";
    }
    // Must run while the Polish locale is in force. The process locale is put back before the
    // assertions, so a failing one cannot leave it changed for other tests.
    const LocaleInfo locale = LocaleInfo::fromCurrentLocale();
    std::setlocale(LC_ALL, previous.c_str());

    // stateFor reads only the start and the words, so the name, the expected text and the final
    // clock can stay blank.
    DeviceState state = stateFor({"", kOct7, 6, 10, 9, 40, {215}, "", 0, 0});
    const auto lines = RenderLogReport(state, kOct7, locale);
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[1], "07 październik 2024");
    EXPECT_EQ(lines[9], "         9.40                 21,5 °C");
}

}  // namespace
}  // namespace kalorvis
