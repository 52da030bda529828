#include "archive/analysis.h"

#include <algorithm>
#include <cmath>

#include "model/temperature.h"
#include "model/tenths.h"
#include "model/wall_time.h"
#include "report/statistics.h"

namespace kalorvis {

namespace {

constexpr WallMinute kSampleSpacingMinutes = 10;
constexpr double kActivationOverGasConstantKelvin = 10000.0;  // dH/R
constexpr double kZeroCelsiusInKelvin = 273.15;

// Floor division, so minutes before 1970 fall on the right day.
WallMinute dayOf(WallMinute minute) {
    WallMinute day = minute / kMinutesPerDay;
    if (minute % kMinutesPerDay < 0) day -= 1;
    return day;
}

}  // namespace

PeriodFigures periodFigures(std::span<const ArchivedSample> samples) {
    PeriodFigures figures;
    if (samples.empty()) return figures;
    figures.samples = samples.size();
    figures.first = samples.front().minute;
    figures.last = samples.back().minute;

    // The highest, the lowest and the mean exactly as the statistics window
    // takes them, from ten-thousandths.
    std::vector<TempValue> values;
    values.reserve(samples.size());
    for (const ArchivedSample& s : samples) values.push_back(tenthsToTemperature(s.tenths));
    const SampleFigures described = describeSamples(values);
    figures.minTenths = samples[described.lowestAt].tenths;
    figures.minAt = samples[described.lowestAt].minute;
    figures.maxTenths = samples[described.highestAt].tenths;
    figures.maxAt = samples[described.highestAt].minute;
    figures.meanTenths = described.mean / kTenThousandthsPerTenth;

    figures.mktCelsius = meanKineticTemperature(samples);
    figures.gaps = findGaps(samples).size();

    // Slots of ten minutes counted from the first sample; a slot counts once
    // however many samples it holds.
    const WallMinute first = *figures.first;
    const WallMinute slots = (*figures.last - first) / kSampleSpacingMinutes + 1;
    WallMinute held = 0;
    WallMinute previousSlot = -1;
    for (const ArchivedSample& s : samples) {
        const WallMinute slot = (s.minute - first) / kSampleSpacingMinutes;
        if (slot != previousSlot) {
            ++held;
            previousSlot = slot;
        }
    }
    figures.coveragePercent = 100.0 * static_cast<double>(held) / static_cast<double>(slots);
    return figures;
}

std::vector<Gap> findGaps(std::span<const ArchivedSample> samples) {
    std::vector<Gap> gaps;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        if (samples[i].minute - samples[i - 1].minute > kSampleSpacingMinutes)
            gaps.push_back(Gap{samples[i - 1].minute, samples[i].minute});
    }
    return gaps;
}

double meanKineticTemperature(std::span<const ArchivedSample> samples) {
    if (samples.empty()) return 0;
    // MKT = (dH/R) / -ln(mean of exp(-(dH/R) / T)). The exponentials are
    // near 1e-16 and below; they are summed relative to the largest one so
    // that no term underflows and the sum keeps its digits.
    auto exponent = [](std::int32_t tenths) {
        return -kActivationOverGasConstantKelvin / (tenthsToDegrees(tenths) + kZeroCelsiusInKelvin);
    };
    double largest = -INFINITY;
    for (const ArchivedSample& s : samples) largest = std::max(largest, exponent(s.tenths));
    double sum = 0;
    for (const ArchivedSample& s : samples) sum += std::exp(exponent(s.tenths) - largest);
    const double logMean = largest + std::log(sum) - std::log(static_cast<double>(samples.size()));
    return kActivationOverGasConstantKelvin / -logMean - kZeroCelsiusInKelvin;
}

std::vector<DayExtremes> dailyExtremes(std::span<const ArchivedSample> samples) {
    std::vector<DayExtremes> days;
    WallMinute currentDay = 0;
    for (const ArchivedSample& s : samples) {
        const WallMinute day = dayOf(s.minute);
        if (days.empty() || day != currentDay) {
            currentDay = day;
            const SampleTime date = timeAtMinutes(day * kMinutesPerDay);
            days.push_back(DayExtremes{date.year, date.month, date.day, s.tenths, s.tenths, 0});
        }
        DayExtremes& d = days.back();
        d.minTenths = std::min(d.minTenths, s.tenths);
        d.maxTenths = std::max(d.maxTenths, s.tenths);
        ++d.samples;
    }
    return days;
}

}  // namespace kalorvis
