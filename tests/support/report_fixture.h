#pragma once

// Report data for the printed report's tests, benchmark and picture: a cold
// room kept at about 4 °C, its compressor cycling, with a warm spell (an
// excursion above 8 °C) on the second evening and an hour without samples
// on the fourth day, and half an hour below 2 °C early on the third.

#include <cmath>
#include <cstdint>
#include <vector>

#include "archive/analysis.h"
#include "graphics/report_document.h"
#include "graphics/site_report_document.h"
#include "model/wall_time.h"
#include "report/chart_data.h"
#include "watch/excursions.h"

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
    // The dip: 3:00 to 3:30 of the third day.
    if (ofWeek >= 2 * 144 + 18 && ofWeek < 2 * 144 + 21) degrees = 1.5;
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

// A whole report of the samples above, its figures, days and excursions as
// the archive's and the watch's functions give them.
inline ReportData reportFixture(int days = 7) {
    ReportData data;
    const WallMinute start = reportWeekStart();
    data.from = start;
    data.to = start + std::int64_t{days} * 1440 - 1;
    data.madeAt = start + std::int64_t{days} * 1440 + 8 * 60 + 5;
    data.settings.siteName = "Apteka Pod Lipami";
    data.settings.firstRoom().name = "Lodówka na leki 2";
    data.settings.firstRoom().limits.lowerTenths = 20;
    data.settings.firstRoom().limits.upperTenths = 80;
    data.port = "/dev/ttyUSB0";
    data.samples = coldRoomSamples(start, days);
    // Received an hour after the period ended, as gatherReportData takes it.
    data.figures = periodFigures(data.samples, {data.from, data.to}, data.to + 60);
    data.gaps = data.figures.gaps;
    data.days = dailyExtremes(data.samples, data.from, data.to);
    data.excursions = findExcursions(data.samples, data.settings.firstRoom().limits);
    data.outside = timeOutside(data.samples, data.settings.firstRoom().limits);
    // The first excursion was acknowledged twice: the correction shows. (A
    // single day has no excursion: the warm spell is on the second.)
    if (data.excursions.empty()) return data;
    data.acknowledgements = {
        {1, data.excursions[0].start, true, "JK", "Drzwi niedomknięte", "Zamknięto", 1800000000},
        {2, data.excursions[0].start, true, "JK", "Awaria sprężarki",
         "Wezwano serwis, leki przeniesiono do lodówki 1", 1800000600},
    };
    return data;
}

// A room's report over the period of `like` from samples given by tenths(i)
// for sample i, every ten minutes, with the limits given.
template <typename Tenths>
ReportData roomReport(const ReportData& like, const Limits& limits, Tenths tenths) {
    ReportData data;
    data.from = like.from;
    data.to = like.to;
    data.madeAt = like.madeAt;
    data.settings.siteName = like.settings.siteName;
    data.settings.firstRoom().limits = limits;
    data.port = "/dev/ttyUSB1";
    for (WallMinute m = data.from; m <= data.to; m += 10) {
        data.samples.push_back({m, tenths((m - data.from) / 10)});
    }
    data.figures = periodFigures(data.samples, {data.from, data.to}, data.to + 60);
    data.gaps = data.figures.gaps;
    data.days = dailyExtremes(data.samples, data.from, data.to);
    data.excursions = findExcursions(data.samples, limits);
    data.outside = timeOutside(data.samples, limits);
    return data;
}

// A site of three rooms over the days of reportFixture: the fridge of
// reportFixture (two excursions, one acknowledged), a freezer near -20 °C
// whose defrost on the third day goes above its -15 °C limit for an hour
// (not acknowledged), and a cold room near 3 °C with no limits set.
inline SiteReportData siteReportFixture(int days = 7) {
    SiteReportData site;
    ReportData fridge = reportFixture(days);
    site.from = fridge.from;
    site.to = fridge.to;
    site.madeAt = fridge.madeAt;
    site.siteName = fridge.settings.siteName;
    Limits freezerLimits;
    freezerLimits.lowerTenths = -250;
    freezerLimits.upperTenths = -150;
    ReportData freezer = roomReport(fridge, freezerLimits, [](std::int64_t i) {
        if (i >= 2 * 144 + 66 && i < 2 * 144 + 72) return std::int32_t{-120};
        return static_cast<std::int32_t>(-200 + (i % 9) - 4);
    });
    freezer.settings.firstRoom().name = "Zamrażarka";
    ReportData coldRoom = roomReport(fridge, Limits{}, [](std::int64_t i) {
        return static_cast<std::int32_t>(30 + (i % 11) - 5);
    });
    coldRoom.settings.firstRoom().name = "Chłodnia";
    coldRoom.port = "/dev/ttyUSB2";
    site.rooms = {{fridge.settings.firstRoom().name, fridge},
                  {"Zamrażarka", freezer},
                  {"Chłodnia", coldRoom}};
    return site;
}

}  // namespace kalorvis::testing_support
