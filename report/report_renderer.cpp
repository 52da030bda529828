#include "report/report_renderer.h"

#include <cstdio>
#include <string_view>

#include "model/temperature.h"
#include "report/log_start_year.h"

namespace kalorvis {

// Entry 0 is unused so that the month number indexes the table directly.
const std::vector<std::string> MonthNames = {
    "",       "styczeń",  "luty",     "marzec",      "kwiecień", "maj",      "czerwiec",
    "lipiec", "sierpień", "wrzesień", "październik", "listopad", "grudzień",
};

namespace {

constexpr std::string_view kDownloadTitle = "Data pobrania: ";
constexpr std::string_view kStartTitle = "Data rozpoczecia rejestracji: ";
constexpr std::string_view kGap = "  ";
constexpr std::string_view kRule = "    ----------------------------------------------";
constexpr std::string_view kColumns = "    |  Godzina   |   Temperatura   |";
constexpr std::string_view kRowIndent = "         ";
// The temperature column starts one place further left after a two-digit hour.
constexpr std::string_view kAfterShortHour = "                 ";
constexpr std::string_view kAfterLongHour = "               ";
constexpr std::string_view kDegreesCelsius = " \u00B0C";

std::string twoDigits(int value) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%02d", value);
    return buffer;
}

std::string fourDigitYear(int year) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%04d", year);
    return buffer;
}

std::string downloadDateLine(const LocalDateTime& now, const LocaleInfo& locale) {
    const std::string month = now.month >= 1 && now.month <= 12
                                  ? locale.longMonthNames[static_cast<std::size_t>(now.month - 1)]
                                  : std::to_string(now.month);
    return twoDigits(now.day) + " " + month + " " + fourDigitYear(now.year);
}

std::string startDateLine(const DeviceState& state, const LocalDateTime& now) {
    // A month number the table has no name for is shown as the number itself.
    const bool monthKnown = state.StartMonth >= 1 && state.StartMonth <= 12;
    const std::string month = monthKnown ? MonthNames[static_cast<std::size_t>(state.StartMonth)]
                                         : std::to_string(state.StartMonth);
    return std::to_string(state.StartDay) + " " + month + " " +
           fourDigitYear(logStartYear(state.StartMonth, state.StartDay, now));
}

std::string row(int hour, int minute, TempValue temperature, const LocaleInfo& locale) {
    std::string line(kRowIndent);
    line += std::to_string(hour);
    line += minute == 0 ? std::string(".00") : "." + std::to_string(minute);
    line += hour <= 9 ? kAfterShortHour : kAfterLongHour;
    line += temperatureText(temperature, locale.decimalSeparator);
    line += kDegreesCelsius;
    return line;
}

// Ten minutes on. Valid times (minutes 0, 10, .. 50, hours 0..23) roll over
// exactly at 60 minutes and 24 hours; a start outside those ranges is carried
// over as well, so the rows come back to a real time of day from the second
// row on. Worked in int so no start value can overflow the 16-bit fields.
void stepTenMinutes(std::int16_t& hour, std::int16_t& minute) {
    int m = minute + 10;
    int h = hour;
    if (m >= 60) {
        h += m / 60;
        m %= 60;
    }
    if (h >= 24) h %= 24;
    minute = static_cast<std::int16_t>(m);
    hour = static_cast<std::int16_t>(h);
}

}  // namespace

std::vector<std::string> RenderLogReport(DeviceState& state, const LocalDateTime& now,
                                         const LocaleInfo& locale) {
    std::vector<std::string> lines;
    const int rows =
        state.SampleEnd > SampleTable::kFirst ? state.SampleEnd - SampleTable::kFirst : 0;
    lines.reserve(9 + static_cast<std::size_t>(rows));

    lines.emplace_back(kDownloadTitle);
    lines.push_back(downloadDateLine(now, locale));
    lines.emplace_back(kGap);
    lines.emplace_back(kStartTitle);
    lines.push_back(startDateLine(state, now));
    lines.emplace_back(kGap);
    lines.emplace_back(kRule);
    lines.emplace_back(kColumns);
    lines.emplace_back(kRule);

    // Entry SampleEnd holds the terminator; a SampleEnd past the table never
    // comes from a transfer, and the rows stop at the table's end.
    state.SampleIndex = SampleTable::kFirst;
    while (state.SampleIndex < state.SampleEnd && state.SampleIndex <= SampleTable::kLast) {
        const TempValue temperature = state.Samples[state.SampleIndex];
        ++state.SampleIndex;
        lines.push_back(row(state.LogHour, state.LogMinute, temperature, locale));
        stepTenMinutes(state.LogHour, state.LogMinute);
    }
    return lines;
}

}  // namespace kalorvis
