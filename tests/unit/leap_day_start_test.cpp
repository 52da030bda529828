// A log that started on 29 February started in a leap year: the report's
// header, the reader, the chart's samples and the CSV all give that year,
// while every other start date keeps the download's year (or the year before).

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/wall_time.h"
#include "report/chart_data.h"
#include "report/csv_export.h"
#include "report/log_start_year.h"
#include "report/report_reader.h"
#include "report/report_renderer.h"
#include "tests/support/log_state.h"

namespace kalorvis {
namespace {

struct StartYearCase {
    int startMonth;
    int startDay;
    LocalDateTime download;
    int year;
};

TEST(LogStartYear, LeapDayTakesTheLatestLeapYearAndOtherDatesKeepTheirRule) {
    const StartYearCase cases[] = {
        // 29 February, downloaded in a year without one.
        {2, 29, {2026, 3, 5, 8, 0, 0}, 2024},
        {2, 29, {2025, 3, 1, 8, 0, 0}, 2024},
        {2, 29, {2027, 12, 31, 8, 0, 0}, 2024},
        // ... in a leap year: that year.
        {2, 29, {2024, 3, 2, 8, 0, 0}, 2024},
        {2, 29, {2024, 2, 29, 8, 0, 0}, 2024},
        // Downloaded before 29 February: the year before, or its leap year.
        {2, 29, {2025, 1, 10, 8, 0, 0}, 2024},
        {2, 29, {2029, 2, 28, 8, 0, 0}, 2028},
        // Century years: 2100 has no 29 February, 2000 has.
        {2, 29, {2101, 3, 1, 8, 0, 0}, 2096},
        {2, 29, {2001, 3, 1, 8, 0, 0}, 2000},
        // Every other date as before.
        {2, 28, {2026, 3, 5, 8, 0, 0}, 2026},
        {3, 1, {2026, 3, 5, 8, 0, 0}, 2026},
        {12, 28, {2026, 1, 2, 8, 0, 0}, 2025},
        {1, 29, {2026, 3, 5, 8, 0, 0}, 2026},
        {13, 29, {2026, 3, 5, 8, 0, 0}, 2026},
    };
    for (const StartYearCase& c : cases) {
        EXPECT_EQ(logStartYear(c.startMonth, c.startDay, c.download), c.year)
            << c.startDay << "." << c.startMonth << " downloaded in " << c.download.year << "-"
            << c.download.month << "-" << c.download.day;
    }
}

std::string paneTextOf(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\r\n";
    return text;
}

// A log of 300 samples started on 29 February at 20:00, downloaded on
// 5 March 2026, as the pane shows it.
std::string leapDayReport() {
    DeviceState state = testing_support::logState(29, 2, 20, 0, std::vector<std::int16_t>(300, 41));
    return paneTextOf(RenderLogReport(state, {2026, 3, 5, 8, 0, 0}, LocaleInfo::polish()));
}

TEST(LeapDayStart, ReportHeaderNamesTheLeapYear) {
    const std::string text = leapDayReport();
    EXPECT_NE(text.find("\r\n29 luty 2024\r\n"), std::string::npos) << text.substr(0, 200);
    EXPECT_EQ(text.find("2026\r\n  \r\n    ---"), std::string::npos);
}

TEST(LeapDayStart, ReportReadBackDatesEverySample) {
    const auto samples = readLogReport(leapDayReport(), ",");
    ASSERT_EQ(samples.size(), 300u);
    EXPECT_EQ(samples.front().time, (SampleTime{2024, 2, 29, 20, 0}));
    EXPECT_EQ(samples[24].time, (SampleTime{2024, 3, 1, 0, 0}));
    EXPECT_EQ(samples.back().time, (SampleTime{2024, 3, 2, 21, 50}));
}

TEST(LeapDayStart, OlderReportWithTheDownloadsYearReadsAsTheLeapYear) {
    // What the program wrote before: "29 luty 2026", a day that does not exist.
    std::string text = leapDayReport();
    const auto at = text.find("29 luty 2024");
    ASSERT_NE(at, std::string::npos);
    text.replace(at, 12, "29 luty 2026");
    const auto samples = readLogReport(text, ",");
    ASSERT_EQ(samples.size(), 300u);
    EXPECT_EQ(samples.front().time, (SampleTime{2024, 2, 29, 20, 0}));
    // A 29 February of a year the rule cannot reach stays undatable.
    text.replace(text.find("29 luty 2026"), 12, "29 luty 0003");
    EXPECT_TRUE(readLogReport(text, ",").empty());
}

TEST(LeapDayStart, ChartAndCsvShowEverySample) {
    const auto samples = readLogReport(leapDayReport(), ",");
    ASSERT_EQ(samples.size(), 300u);
    const LogChart chart = makeLogChart(samples, ",");
    EXPECT_EQ(chart.minutes.size(), 300u);
    EXPECT_EQ(chart.minutes.back() - chart.minutes.front(), 299 * 10);

    const std::string csv = csvText(samples);
    EXPECT_EQ(
        csv.rfind("time,temperature_c\r\n2024-02-29T20:00,4.1\r\n2024-02-29T20:10,4.1\r\n", 0), 0u);
    EXPECT_NE(csv.find("2024-03-02T21:50,4.1\r\n"), std::string::npos);
}

}  // namespace
}  // namespace kalorvis
