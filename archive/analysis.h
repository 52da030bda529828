#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "archive/archive_types.h"
#include "model/wall_time.h"

namespace kalorvis {

// The figures of a period, as `kalorvis-archive stats` prints them and the
// archive window and the printed report show them. Samples in time order.
struct PeriodFigures {
    std::size_t samples = 0;
    std::optional<WallMinute> first;
    std::optional<WallMinute> last;
    std::int32_t minTenths = 0;
    WallMinute minAt = 0;  // first occurrence
    std::int32_t maxTenths = 0;
    WallMinute maxAt = 0;         // first occurrence
    std::int64_t meanTenths = 0;  // the statistics window's arithmetic
    double mktCelsius = 0;        // mean kinetic temperature, dH/R = 10 000 K
    std::size_t gaps = 0;         // holes of more than ten minutes
    double coveragePercent = 0;   // ten-minute slots first..last holding a sample
};
PeriodFigures periodFigures(std::span<const ArchivedSample> samples);

// Holes of more than ten minutes between consecutive samples.
std::vector<Gap> findGaps(std::span<const ArchivedSample> samples);

// Mean kinetic temperature in degrees Celsius (dH/R = 10 000 K).
double meanKineticTemperature(std::span<const ArchivedSample> samples);

// One local day's lowest and highest (the form food-safety records use).
struct DayExtremes {
    int year = 1970, month = 1, day = 1;
    std::int32_t minTenths = 0;
    std::int32_t maxTenths = 0;
    std::size_t samples = 0;
};
std::vector<DayExtremes> dailyExtremes(std::span<const ArchivedSample> samples);

// Text forms for files and the command line: "2026-03-09T09:40", and
// degrees with a full stop, shortest ("21.5", "-0.5", "21").
std::string isoMinute(WallMinute minute);
std::optional<WallMinute> parseIsoMinute(std::string_view text);

}  // namespace kalorvis
