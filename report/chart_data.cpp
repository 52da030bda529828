/*
 * Turns dated temperature samples into what a chart needs: plot coordinates, key figures with
 * their captions, axis ticks and the text for a pointed sample. makeLogChart keeps the samples and
 * two parallel lists under one index, so the index nearestSample finds in the minutes also picks
 * the sample to pass to sampleDescription. The two axis functions take only a range and a tick
 * limit, and each widens its step until the ticks fit. Ticks are counted in whole numbers and
 * turned into double only when stored, so rounding errors do not build up along an axis.
 */
#include "report/chart_data.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdio>

#include "model/temperature.h"
#include "model/tenths.h"
#include "model/terms.h"
#include "model/wall_time.h"

namespace kalorvis {

namespace {

// Month names in the genitive, as a date is said: "9 marca 2026".
constexpr std::array<std::string_view, 12> kMonthsInDates = {
    "stycznia", "lutego",   "marca",    "kwietnia",     "maja",      "czerwca",
    "lipca",    "sierpnia", "września", "października", "listopada", "grudnia",
};

// Floor division for a positive divisor.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    // C++ division rounds towards zero, so a negative quotient with a remainder is one too high:
    // -25 / 10 gives -2, corrected to -3.
    std::int64_t q = a / b;
    if (a % b != 0 && a < 0) --q;
    return q;
}

// Rounds up by negating twice: for 25 and 10, floorDiv(-25, 10) is -3, so the result is 3. The
// divisor must be positive here too.
std::int64_t ceilDiv(std::int64_t a, std::int64_t b) {
    return -floorDiv(-a, b);
}

std::string clockText(const SampleTime& t) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%d:%02d", t.hour, t.minute);
    return buffer;
}

// timeAxis also compares these texts to notice a new day, so day, month and year must all stay in
// them.
std::string dateText(const SampleTime& t) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%d.%02d.%04d", t.day, t.month, t.year);
    return buffer;
}

}  // namespace

std::string sampleTimeText(const SampleTime& time) {
    // A month outside 1..12 is written as its number, as it would index past the end of the table.
    const bool known = time.month >= 1 && time.month <= 12;
    return std::to_string(time.day) + " " +
           (known ? std::string(kMonthsInDates[static_cast<std::size_t>(time.month - 1)])
                  : std::to_string(time.month)) +
           " " + std::to_string(time.year) + ", " + clockText(time);
}

std::string sampleDescription(const DatedSample& sample, std::string_view decimalSeparator) {
    return sampleTimeText(sample.time) + ": " + degreesText(sample.temperature, decimalSeparator);
}

std::size_t nearestSample(const LogChart& chart, double minute) {
    const std::vector<double>& xs = chart.minutes;
    // With no samples this also returns 0, which is then no valid index.
    if (xs.size() < 2) return 0;
    // The samples are in the order taken; a report pasted under another may
    // go back in time, so look at every sample rather than bisect.
    std::size_t best = 0;
    for (std::size_t i = 1; i < xs.size(); ++i) {
        // The strict comparison keeps the earlier of two equally near samples.
        if (std::abs(xs[i] - minute) < std::abs(xs[best] - minute)) best = i;
    }
    return best;
}

LogChart makeLogChart(std::vector<DatedSample> samples, std::string_view decimalSeparator) {
    LogChart chart;
    chart.minutes.reserve(samples.size());
    chart.degrees.reserve(samples.size());
    std::vector<TempValue> values;
    values.reserve(samples.size());
    for (const DatedSample& sample : samples) {
        chart.minutes.push_back(static_cast<double>(minutesSinceEpoch(sample.time)));
        chart.degrees.push_back(static_cast<double>(sample.temperature) /
                                static_cast<double>(kTenThousandthsPerDegree));
        values.push_back(sample.temperature);
    }
    // The figures are computed on the exact integer values, not on the doubles made for drawing.
    chart.figures = describeSamples(values);
    const auto named = [&](std::string_view term, TempValue value) {
        return std::string(term) + ": " + degreesText(value, decimalSeparator);
    };
    chart.highestName = named(terms::kHighest, chart.figures.highest);
    chart.lowestName = named(terms::kLowest, chart.figures.lowest);
    chart.meanName = named(terms::kMean, chart.figures.mean);
    // Moved last, since the loop above still reads the samples.
    chart.samples = std::move(samples);
    return chart;
}

ChartAxis timeAxis(double first, double last, int maxTicks) {
    ChartAxis axis;
    axis.min = std::min(first, last);
    axis.max = std::max(first, last);
    // A range under one minute would have next to no width: a single moment at 580 becomes
    // 550..610.
    if (axis.max - axis.min < 1) {
        axis.min -= 30;
        axis.max += 30;
    }
    // A limit of 0 could never be met by a range holding minute 0, which is a multiple of every
    // step, and the doubling below would not end.
    maxTicks = std::max(maxTicks, 2);

    // Steps that divide the day, so that ticks fall on round times, then
    // whole days.
    static constexpr std::int64_t kSteps[] = {10, 20, 30, 60, 120, 180, 240, 360, 720, 1440};
    // Rounded inwards, so that no tick falls outside the axis.
    const auto lo = static_cast<std::int64_t>(std::ceil(axis.min));
    const auto hi = static_cast<std::int64_t>(std::floor(axis.max));
    // Counts the multiples of step within lo..hi. For 580..730 (9:40 to 12:10) and at most 6
    // ticks, step 10 gives 16, step 20 gives 8 and step 30 gives 5, so 30 is taken and the ticks
    // run from 10:00 to 12:00.
    const auto countFor = [&](std::int64_t step) {
        return floorDiv(hi, step) - ceilDiv(lo, step) + 1;
    };
    std::int64_t step = 0;
    for (std::int64_t candidate : kSteps) {
        if (countFor(candidate) <= maxTicks) {
            step = candidate;
            break;
        }
    }
    if (step == 0) {
        step = 2 * kMinutesPerDay;
        while (countFor(step) > maxTicks) step *= 2;
    }

    // Empty matches no date, so the first tick gets its date line. Ticks at 22:00, 0:00 and 2:00
    // carry a date on the first two only.
    std::string previousDate;
    for (std::int64_t k = ceilDiv(lo, step); k * step <= hi; ++k) {
        const SampleTime time = timeAtMinutes(k * step);
        std::string text = clockText(time);
        const std::string date = dateText(time);
        if (date != previousDate) text += "\n" + date;
        previousDate = date;
        axis.ticks.push_back({static_cast<double>(k * step), std::move(text)});
    }
    return axis;
}

ChartAxis temperatureAxis(TempValue lowest, TempValue highest, int maxTicks,
                          std::string_view decimalSeparator) {
    if (lowest > highest) std::swap(lowest, highest);
    maxTicks = std::max(maxTicks, 2);
    // Room above and below: a tenth of the span, at least a tenth of a
    // degree; a flat curve gets a degree either side.
    const TempValue span = highest - lowest;
    // A span of 64000 gets 6400 on each side; a span of 5000 gets 1000, not 500.
    const TempValue room =
        span == 0 ? kTenThousandthsPerDegree : std::max<TempValue>(span / 10, 1000);
    const TempValue low = lowest - room;
    const TempValue high = highest + room;
    // A range across zero needs three ticks whatever the step (-step, 0,
    // step): with fewer the search for a step would never end.
    if (low < 0 && high > 0) maxTicks = std::max(maxTicks, 3);

    // 0.1, 0.2, 0.5, 1, 2, 5 ... degrees, in ten-thousandths.
    TempValue step = 1000;
    // Unlike the time axis, the range is rounded outwards to whole steps, so both ends carry a
    // tick. For 17.9..24.3 degrees and at most 6 ticks, low is 172600 and high 249400; steps up to
    // 10000 need 9 ticks or more, while 20000 gives 8..13, six ticks from 16 to 26 degrees.
    for (int i = 0;; ++i) {
        const TempValue first = floorDiv(low, step);
        const TempValue last = ceilDiv(high, step);
        if (last - first + 1 <= maxTicks) break;
        // The factors 2, 2.5 and 2 repeat: 1000, 2000, 5000, 10000. Multiplying before dividing
        // keeps the 2.5 exact in integers.
        step = step * (i % 3 == 1 ? 5 : 2) / (i % 3 == 1 ? 2 : 1);
    }

    ChartAxis axis;
    const TempValue first = floorDiv(low, step);
    const TempValue last = ceilDiv(high, step);
    const auto degrees = [](TempValue v) {
        return static_cast<double>(v) / static_cast<double>(kTenThousandthsPerDegree);
    };
    axis.min = degrees(first * step);
    axis.max = degrees(last * step);
    for (TempValue k = first; k <= last; ++k) {
        axis.ticks.push_back({degrees(k * step), temperatureText(k * step, decimalSeparator)});
    }
    return axis;
}

}  // namespace kalorvis
