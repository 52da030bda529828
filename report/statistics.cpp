#include "report/statistics.h"

#include <cfenv>
#include <cmath>
#include <limits>
#include <vector>

#include "model/temperature.h"

namespace kalorvis {

// The mean's rounding to tenths depends on the quotient being formed with a
// 64-bit significand (x87 extended precision); with plain doubles about a
// third of the halfway means would round the other way.
static_assert(std::numeric_limits<long double>::digits == 64,
              "the statistics need long double with a 64-bit significand");

namespace {

// sum / n to the nearest integer, a tie to the even one; n > 0.
TempValue divideRoundHalfEven(TempValue sum, TempValue n) {
    TempValue quotient = sum / n;
    TempValue remainder = sum % n;
    // Make it floor division, so the remainder lies in [0, n).
    if (remainder < 0) {
        remainder += n;
        quotient -= 1;
    }
    const TempValue twice = 2 * remainder;
    if (twice > n || (twice == n && quotient % 2 != 0)) quotient += 1;
    return quotient;
}

}  // namespace

TempValue meanToTenths(TempValue mean) {
    // x: the double nearest to the four-decimal mean (mean is well inside the
    // range where doubles hold integers exactly, so the one division rounds once).
    const double x = static_cast<double>(mean) / static_cast<double>(kTenThousandthsPerDegree);
    // f: the double nearest to 0.1.
    const double f = 1.0 / 10.0;
    // volatile keeps the compiler from folding the quotient into a narrower type.
    volatile long double numerator = x;
    volatile long double denominator = f;
    const long double q = numerator / denominator;

    const int previousMode = std::fegetround();
    std::fesetround(FE_TONEAREST);
    const long double k = std::nearbyintl(q);
    std::fesetround(previousMode);

    return static_cast<TempValue>(k) * (kTenThousandthsPerDegree / 10);
}

SampleFigures describeSamples(std::span<const TempValue> samples) {
    SampleFigures figures;
    if (samples.empty()) return figures;
    figures.highest = samples.front();
    figures.lowest = samples.front();
    // Exact: a sample is below 10^9 ten-thousandths, so even millions of
    // them add up well inside 64 bits.
    TempValue sum = 0;
    for (std::size_t i = 0; i < samples.size(); ++i) {
        // Strict comparisons: an equal value changes nothing.
        if (samples[i] > figures.highest) {
            figures.highest = samples[i];
            figures.highestAt = i;
        }
        if (samples[i] < figures.lowest) {
            figures.lowest = samples[i];
            figures.lowestAt = i;
        }
        sum += samples[i];
    }
    const auto count = static_cast<TempValue>(samples.size());
    figures.mean = meanToTenths(divideRoundHalfEven(sum, count));
    return figures;
}

bool computeStatistics(DeviceState& state) {
    // A log needs at least one sample, and every sample must lie in the table:
    // entry SampleEnd holds the terminator, so SampleEnd can be at most one
    // past the table's last entry.
    if (!state.LogReady || state.SampleEnd <= SampleTable::kFirst ||
        state.SampleEnd > SampleTable::kLast + 1) {
        return false;
    }

    std::vector<TempValue> samples;
    samples.reserve(static_cast<std::size_t>(state.SampleEnd - SampleTable::kFirst));
    for (state.SampleIndex = SampleTable::kFirst; state.SampleIndex < state.SampleEnd;
         ++state.SampleIndex) {
        samples.push_back(state.Samples[state.SampleIndex]);
    }
    const SampleFigures figures = describeSamples(samples);

    state.MaxTemp = figures.highest;
    state.MinTemp = figures.lowest;
    state.AvgTemp = figures.mean;
    return true;
}

StatisticsTexts statisticsTexts(const DeviceState& state, std::string_view decimalSeparator) {
    const auto text = [&](TempValue value) {
        return " " + temperatureText(value, decimalSeparator) + " C";
    };
    return {text(state.MaxTemp), text(state.MinTemp), text(state.AvgTemp)};
}

}  // namespace kalorvis
