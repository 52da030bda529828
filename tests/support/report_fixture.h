#pragma once

// Report data for the printed report's tests, benchmark and picture: a cold
// room kept at about 4 °C, its compressor cycling, with a warm spell (an
// excursion above 8 °C) on the second evening and an hour without samples
// on the fourth day.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "graphics/report_document.h"
#include "report/chart_data.h"

namespace kalorvis::testing_support {

// Monday, 7 December 2026, 0:00.
inline WallMinute reportWeekStart() {
    return minutesSinceEpoch(SampleTime{2026, 12, 7, 0, 0});
}

inline std::int32_t coldRoomTenths(std::int64_t i) {
    const double cycle = static_cast<double>((i + 3) % 7) / 7.0;
    double degrees = 3.6 + cycle;
    // The warm spell: samples 19:00 to 21:00 of the second day.
    const std::int64_t ofWeek = i % (7 * 144);
    if (ofWeek >= 144 + 114 && ofWeek < 144 + 126) degrees = 8.5 + 0.1 * double(ofWeek - 258);
    return static_cast<std::int32_t>(std::lround(degrees * 10));
}

// Samples every ten minutes over the given days, less an hour on the fourth.
inline std::vector<ArchivedSample> coldRoomSamples(WallMinute from, int days) {
    std::vector<ArchivedSample> samples;
    for (std::int64_t i = 0; i < std::int64_t{days} * 144; ++i) {
        if (i % (7 * 144) >= 3 * 144 + 60 && i % (7 * 144) < 3 * 144 + 66) continue;
        samples.push_back({from + 10 * i, coldRoomTenths(i)});
    }
    return samples;
}

// Each day's lowest and highest, worked out here plainly.
inline std::vector<DayExtremes> daysOf(const std::vector<ArchivedSample>& samples) {
    std::vector<DayExtremes> days;
    for (const ArchivedSample& s : samples) {
        const SampleTime t = timeAtMinutes(s.minute);
        if (days.empty() || days.back().day != t.day || days.back().month != t.month ||
            days.back().year != t.year) {
            days.push_back({t.year, t.month, t.day, s.tenths, s.tenths, 0});
        }
        DayExtremes& d = days.back();
        d.minTenths = std::min(d.minTenths, s.tenths);
        d.maxTenths = std::max(d.maxTenths, s.tenths);
        ++d.samples;
    }
    return days;
}

// A whole report: the samples above, figures and excursions as given inputs
// with values easy to find in the text.
inline ReportData reportFixture(int days = 7) {
    ReportData data;
    const WallMinute start = reportWeekStart();
    data.from = start;
    data.to = start + std::int64_t{days} * 1440 - 1;
    data.madeAt = start + std::int64_t{days} * 1440 + 8 * 60 + 5;
    data.settings.siteName = "Apteka Pod Lipami";
    data.settings.roomName = "Lodówka na leki 2";
    data.settings.limits.lowerTenths = 20;
    data.settings.limits.upperTenths = 80;
    data.port = "/dev/ttyUSB0";
    data.samples = coldRoomSamples(start, days);
    data.days = daysOf(data.samples);
    data.figures.samples = data.samples.size();
    data.figures.first = data.samples.front().minute;
    data.figures.last = data.samples.back().minute;
    data.figures.minTenths = 36;
    data.figures.minAt = start + 40;
    data.figures.maxTenths = 96;
    data.figures.maxAt = start + 1440 + 21 * 60 - 10;
    data.figures.meanTenths = 43;
    data.figures.mktCelsius = 4.3617;
    data.figures.gaps = 1;
    data.figures.coveragePercent = 99.404;
    data.outside = {120, 0};
    data.excursions = {
        {true, start + 1440 + 19 * 60, start + 1440 + 21 * 60, 120, 96, 80},
        {false, start + 2 * 1440 + 3 * 60, start + 2 * 1440 + 3 * 60 + 30, 30, 15, 20},
    };
    // The first excursion was acknowledged twice: the correction shows.
    data.acknowledgements = {
        {1, data.excursions[0].start, true, "JK", "Drzwi niedomknięte", "Zamknięto", 1800000000},
        {2, data.excursions[0].start, true, "JK", "Awaria sprężarki",
         "Wezwano serwis, leki przeniesiono do lodówki 1", 1800000600},
    };
    return data;
}

}  // namespace kalorvis::testing_support
