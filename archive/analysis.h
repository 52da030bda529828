#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "archive/archive_types.h"
#include "model/terms.h"
#include "model/wall_time.h"

namespace kalorvis {

// The range the recorder's sensor measures, which is also the range the
// settings accept for limits. A value outside it (the recorder logs -3276,8
// and 3276,7 for a sensor fault) is kept in the archive as the recorder gave
// it, but it is not a temperature: the figures leave it out and list it.
inline constexpr std::int32_t kSensorLowestTenths = -1000;  // -100 degrees
inline constexpr std::int32_t kSensorHighestTenths = 1500;  // 150 degrees
constexpr bool withinSensorRange(std::int32_t tenths) {
    return tenths >= kSensorLowestTenths && tenths <= kSensorHighestTenths;
}

// The samples within the sensor's range: what charts and excursions take.
std::vector<ArchivedSample> temperaturesOnly(std::span<const ArchivedSample> samples);

// The minutes, both included, that coverage and gaps are counted over:
// what the archive knows of a period. A closed end of the period is its own,
// cut at the end of what the archive knows (the later of its newest sample
// and the moment it last received a download or a file) where the period runs
// past it: what lies after that moment is not known yet. An open start is the
// first sample, an open end the last sample's own ten minutes. Empty when
// nothing of the period is known.
struct CountedSpan {
    WallMinute from = 0;
    WallMinute to = -1;
    bool empty() const { return to < from; }
    std::int64_t minutes() const { return empty() ? 0 : to - from + 1; }
};
// samples: the period's, in time order. knownUntil: the local minute the
// archive last received anything (knownUntilMinute), absent for an archive
// that never did.
CountedSpan countedSpan(std::span<const ArchivedSample> samples, const Period& period,
                        std::optional<WallMinute> knownUntil);

// The local wall-clock minute of a UTC moment (the computer's time zone).
WallMinute localMinuteOfUtc(std::int64_t utcSeconds);
// The moment (UTC seconds) a local wall-clock minute names, by the same rule
// backwards (utcSecondsOfLocal: a repeated minute names its first moment).
std::int64_t utcOfLocalMinute(WallMinute minute);
// The end of what the archive knows, from its last reception (UTC).
std::optional<WallMinute> knownUntilMinute(std::optional<std::int64_t> lastReceivedUtc);

// Where a sample is missing within the span: between two samples more than
// ten minutes apart; before the first sample where the span starts ten
// minutes or more before it; after the last where the span runs ten minutes
// or more past it; the whole span where it holds no sample.
std::vector<Gap> spanGaps(std::span<const ArchivedSample> samples, const CountedSpan& span);

// The figures of a period, as `kalorvis-archive stats` prints them and the
// archive window and the printed report show them. Samples in time order.
struct PeriodFigures {
    std::size_t samples = 0;  // every sample in the period, out of range ones too
    std::optional<WallMinute> first;
    std::optional<WallMinute> last;
    // Samples outside the sensor's range, in time order: counted here, left
    // out of every temperature figure below, and neither a temperature nor a
    // gap for coverage (the recorder did log them).
    std::vector<ArchivedSample> outOfRange;
    std::size_t temperatures() const { return samples - outOfRange.size(); }

    // Of the temperatures; zero when there are none.
    std::int32_t minTenths = 0;
    WallMinute minAt = 0;  // first occurrence
    std::int32_t maxTenths = 0;
    WallMinute maxAt = 0;         // first occurrence
    std::int64_t meanTenths = 0;  // rounded half away from zero (roundedQuotient)
    double mktCelsius = 0;        // mean kinetic temperature, dH/R = 10 000 K

    CountedSpan span;
    std::vector<Gap> gaps;  // spanGaps
    std::int64_t missingMinutes = 0;
    // Minutes of the span not missing, in hundredths of a per cent, cut down
    // (10000 only when nothing is missing); absent when the span is empty.
    std::optional<std::int64_t> coverageHundredths;
};
// period and knownUntil as for countedSpan; an open period (the default)
// counts from the first to the last sample.
PeriodFigures periodFigures(std::span<const ArchivedSample> samples, const Period& period = {},
                            std::optional<WallMinute> knownUntil = std::nullopt);

// The minutes of the span a live watch covered (each watch period from its
// start to its end, or to when it was last seen alive where it was killed),
// in hundredths of a per cent, cut down as coverage is (10000 only when the
// watch never stopped); absent when the span is empty. Periods in UTC, the
// span in local minutes; counted in real time across a change of the clocks.
std::optional<std::int64_t> liveWatchHundredths(std::span<const WatchPeriod> periods,
                                                const CountedSpan& span);

// Holes of more than ten minutes between consecutive samples.
std::vector<Gap> findGaps(std::span<const ArchivedSample> samples);

// Mean kinetic temperature in degrees Celsius (dH/R = 10 000 K).
double meanKineticTemperature(std::span<const ArchivedSample> samples);

// numerator / denominator rounded half away from zero, in integers:
// 15 / 10 -> 2, -15 / 10 -> -2. denominator > 0.
std::int64_t roundedQuotient(std::int64_t numerator, std::int64_t denominator);

// One local day's lowest and highest (the form food-safety records use).
struct DayExtremes {
    int year = 1970, month = 1, day = 1;
    std::int32_t minTenths = 0;  // of the temperatures
    std::int32_t maxTenths = 0;
    std::size_t samples = 0;     // temperatures
    std::size_t outOfRange = 0;  // samples outside the sensor's range
    bool hasTemperatures() const { return samples > 0; }
};
// Every day holding a sample.
std::vector<DayExtremes> dailyExtremes(std::span<const ArchivedSample> samples);
// Every day from the one of `from` to the one of `to`, a day without a
// sample too (both counts 0).
std::vector<DayExtremes> dailyExtremes(std::span<const ArchivedSample> samples, WallMinute from,
                                       WallMinute to);

// Text forms for files and the command line: "2026-03-09T09:40", and
// degrees with a full stop, shortest ("21.5", "-0.5", "21").
std::string isoMinute(WallMinute minute);
std::optional<WallMinute> parseIsoMinute(std::string_view text);

// The figures' texts, one rule each for the window, the command line and the
// printed report; numbers with the given decimal separator.
// Coverage without its unit: "99,96", "100,00".
std::string coverageText(std::int64_t hundredths, std::string_view decimalSeparator);
// The live watch's share: "Nadzór na żywo: 92,00 % okresu", its label and
// its value ("92,00 % okresu") for where they stand apart.
inline constexpr std::string_view kLiveWatchLabel = "Nadzór na żywo";
std::string liveWatchShareText(std::int64_t hundredths, std::string_view decimalSeparator);
std::string liveWatchText(std::int64_t hundredths, std::string_view decimalSeparator);
// The mean kinetic temperature to hundredths, half away from zero, without
// its unit: "5,06".
std::string mktText(double celsius, std::string_view decimalSeparator);
// "0 min", "40 min", "2 h 30 min", "1 dzień 3 h", "3 dni 4 h 10 min".
std::string durationInWords(std::int64_t minutes);
// What the figures call samples outside the sensor's range, minutes with
// values from sources that disagree, and the end of a span cut where the
// archive's knowledge ends (each followed by ": " and the figure).
inline constexpr std::string_view kOutOfRangeLabel = "Wartości spoza zakresu czujnika";
inline constexpr std::string_view kConflictsLabel = terms::kConflictsLabel;
inline constexpr std::string_view kCountedUntilLabel = "Pokrycie i przerwy liczone do";

}  // namespace kalorvis
