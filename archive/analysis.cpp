/*
 * Computes the figures of a stretch of archived samples: extremes, means, coverage, gaps, daily
 * tables and the share of live watching, with their text forms. For a period, countedSpan()
 * settles which minutes count, spanGaps() finds the holes in them, missingIn() weighs each hole,
 * and periodFigures() joins the result with the temperature figures. Samples must come in time
 * order, since the span reads its ends from the first and last sample and the gaps are found by
 * binary search and neighbour comparison. Sums and shares stay in integers, with the mean kinetic
 * temperature as the exception. Readings outside the sensor's range count as logged but never as
 * temperatures.
 */
#include "archive/analysis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <ctime>

#include "model/temperature.h"
#include "model/tenths.h"
#include "model/wall_time.h"
#include "platform/clock.h"
#include "report/chart_data.h"
#include "report/statistics.h"

namespace kalorvis {

namespace {

constexpr WallMinute kSampleSpacingMinutes = 10;
constexpr double kActivationOverGasConstantKelvin = 10000.0;  // dH/R
constexpr double kZeroCelsiusInKelvin = 273.15;
constexpr std::int64_t kHundredthsOfWholePercent = 100 * 100;

// Floor division, so minutes before 1970 fall on the right day.
WallMinute dayOf(WallMinute minute) {
    // Integer division cuts towards zero: minute -1 gives quotient 0 and remainder -1, and the
    // correction puts it on day -1.
    WallMinute day = minute / kMinutesPerDay;
    if (minute % kMinutesPerDay < 0) day -= 1;
    return day;
}

// The minutes of the span no sample accounts for, within one gap: a sample
// accounts for its own ten minutes; a start less than ten minutes before the
// first sample is the previous sample's, outside the period (no gap there).
std::int64_t missingIn(const Gap& gap, const CountedSpan& span) {
    // Must be tested first, since a gap with both marks would also satisfy the next two
    // conditions.
    if (gap.fromSpanStart && gap.toSpanEnd) return span.minutes();  // no sample at all
    // With the span from minute 0 and the first sample at 25, minutes 0 to 24 are missing: 25.
    if (gap.fromSpanStart) return gap.firstAfter - span.from;
    // The last sample covers its own ten minutes and span.to is included: last sample at 50 and
    // span to 109 leave 60 to 109, which is 50 minutes.
    if (gap.toSpanEnd) return span.to - (gap.lastBefore + kSampleSpacingMinutes) + 1;
    return gap.minutes() - kSampleSpacingMinutes;
}

// "123" hundredths as "1,23".
std::string hundredthsText(std::int64_t hundredths, std::string_view decimalSeparator) {
    // The sign is set apart because the whole part alone would lose it: -50 has whole part 0 but
    // must read "-0,50".
    const bool negative = hundredths < 0;
    const std::int64_t magnitude = negative ? -hundredths : hundredths;
    char fraction[8];
    std::snprintf(fraction, sizeof fraction, "%02lld", static_cast<long long>(magnitude % 100));
    return (negative ? "-" : "") + std::to_string(magnitude / 100) + std::string(decimalSeparator) +
           fraction;
}

}  // namespace

std::vector<ArchivedSample> temperaturesOnly(std::span<const ArchivedSample> samples) {
    std::vector<ArchivedSample> result;
    result.reserve(samples.size());
    for (const ArchivedSample& s : samples) {
        if (withinSensorRange(s.tenths)) result.push_back(s);
    }
    return result;
}

std::int64_t roundedQuotient(std::int64_t numerator, std::int64_t denominator) {
    const std::int64_t magnitude = numerator < 0 ? -numerator : numerator;
    // Adds half the denominator before the cutting division, doubled to stay in integers: 14 / 10
    // gives 38 / 20 = 1, 15 / 10 gives 40 / 20 = 2. Working on the magnitude makes negative halves
    // round away from zero as well.
    const std::int64_t rounded = (2 * magnitude + denominator) / (2 * denominator);
    return numerator < 0 ? -rounded : rounded;
}

std::optional<std::int64_t> liveWatchHundredths(std::span<const WatchPeriod> periods,
                                                const CountedSpan& span) {
    if (span.empty()) return std::nullopt;
    // Counted in real time (UTC): the span's wall minutes are turned into
    // moments, not the periods into wall minutes, so an hour the change to
    // winter time repeats is counted twice where it was watched twice, and
    // the hour skipped in March is not counted at all.
    const std::int64_t spanFrom = utcOfLocalMinute(span.from);
    // span.to is an included minute, so the end is the start of the next one.
    const std::int64_t spanTo = utcOfLocalMinute(span.to + 1);
    // Also guards the division at the end: a span inside an hour the clocks skip may hold no real
    // time.
    if (spanTo <= spanFrom) return std::nullopt;
    // Each period's whole minutes [start, end) within the span, then their union.
    const auto wholeMinute = [](std::int64_t utc) { return utc - ((utc % 60) + 60) % 60; };
    std::vector<std::pair<std::int64_t, std::int64_t>> watched;
    for (const WatchPeriod& period : periods) {
        // Both ends are cut to the whole minute, so a watch stopped at 10:15:50 and started again
        // at 10:15:55 leaves no hole, while a restart at 10:16:05 loses one minute. Periods
        // outside the span end up with from >= to and are dropped.
        const std::int64_t from = std::max(wholeMinute(period.startUtc), spanFrom);
        const std::int64_t to = std::min(wholeMinute(period.lastKnownUtc()), spanTo);
        if (from < to) watched.emplace_back(from, to);
    }
    // Sorted by start, the periods can be joined in one pass.
    std::sort(watched.begin(), watched.end());
    std::int64_t covered = 0;
    std::int64_t reached = spanFrom;
    for (const auto& [from, to] : watched) {
        // Only the part beyond what is already counted is added, so overlapping watches count
        // once: [0, 600) and [300, 900) give 600 + 300 = 900 seconds.
        const std::int64_t start = std::max(from, reached);
        if (to > start) covered += to - start;
        // The maximum matters for a period lying wholly inside an earlier one: it must not pull
        // the mark back, or later time would be counted twice.
        reached = std::max(reached, to);
    }
    // Multiplied before dividing so the cut happens once, downwards: 5520 of 6000 seconds gives
    // 9200, and a single missing minute keeps the result below 10000.
    return covered * kHundredthsOfWholePercent / (spanTo - spanFrom);
}

WallMinute localMinuteOfUtc(std::int64_t utcSeconds) {
    const LocalDateTime local = localDateTimeOf(utcSeconds);
    return minutesSinceEpoch(
        SampleTime{local.year, local.month, local.day, local.hour, local.minute});
}

std::int64_t utcOfLocalMinute(WallMinute minute) {
    const SampleTime t = timeAtMinutes(minute);
    return utcSecondsOfLocal(LocalDateTime{t.year, t.month, t.day, t.hour, t.minute, 0});
}

std::optional<WallMinute> knownUntilMinute(std::optional<std::int64_t> lastReceivedUtc) {
    if (!lastReceivedUtc) return std::nullopt;
    return localMinuteOfUtc(*lastReceivedUtc);
}

CountedSpan countedSpan(std::span<const ArchivedSample> samples, const Period& period,
                        std::optional<WallMinute> knownUntil) {
    CountedSpan span;
    if (period.from) {
        span.from = *period.from;
    } else if (!samples.empty()) {
        span.from = samples.front().minute;
    } else {
        // Neither a start nor a sample: the default span, which is empty.
        return span;
    }
    if (period.to) {
        span.to = *period.to;
        if (knownUntil) {
            // A recorder's clock ahead of the computer's brings samples
            // "from the future": they are known all the same.
            WallMinute known = *knownUntil;
            if (!samples.empty()) known = std::max(known, samples.back().minute);
            // A period lying wholly after the known moment gets an end before its start, which
            // makes the span empty, so it has no coverage figure rather than one of zero.
            span.to = std::min(span.to, known);
        }
    } else if (!samples.empty()) {
        // A last sample at 09:40 accounts for the minutes up to and including 09:49.
        span.to = samples.back().minute + kSampleSpacingMinutes - 1;
    } else {
        // A given start with no sample and no end: one less than the start marks the span as
        // empty.
        span.to = span.from - 1;
    }
    return span;
}

std::vector<Gap> spanGaps(std::span<const ArchivedSample> samples, const CountedSpan& span) {
    std::vector<Gap> gaps;
    if (span.empty()) return gaps;
    // Only the samples inside the span count.
    const auto begin = std::lower_bound(
        samples.begin(), samples.end(), span.from,
        [](const ArchivedSample& s, WallMinute minute) { return s.minute < minute; });
    const auto end = std::upper_bound(
        begin, samples.end(), span.to,
        [](WallMinute minute, const ArchivedSample& s) { return minute < s.minute; });
    if (begin == end) {
        gaps.push_back(Gap{span.from, span.to, true, true});
        return gaps;
    }
    // Ten minutes is already a gap here, unlike between samples: with the span from 0 and the
    // first sample at 10, one was due at 0. With the first at 9, the one before it fell at -1,
    // outside the span.
    if (begin->minute - span.from >= kSampleSpacingMinutes)
        gaps.push_back(Gap{span.from, begin->minute, true, false});
    for (auto it = begin + 1; it != end; ++it) {
        // Exactly ten minutes apart is the normal spacing, so only more than that is a gap.
        if (it->minute - (it - 1)->minute > kSampleSpacingMinutes)
            gaps.push_back(Gap{(it - 1)->minute, it->minute});
    }
    const WallMinute last = (end - 1)->minute;
    // A last sample at 50 covers up to 59; a span ending at 60 leaves one minute missing, and the
    // difference of ten reports it.
    if (span.to - last >= kSampleSpacingMinutes) gaps.push_back(Gap{last, span.to, false, true});
    return gaps;
}

PeriodFigures periodFigures(std::span<const ArchivedSample> samples, const Period& period,
                            std::optional<WallMinute> knownUntil) {
    PeriodFigures figures;
    figures.samples = samples.size();
    if (!samples.empty()) {
        figures.first = samples.front().minute;
        figures.last = samples.back().minute;
    }

    // The temperatures: extremes at their first occurrence, the mean from
    // the exact sum of tenths.
    std::vector<ArchivedSample> temperatures;  // only where some are out of range
    std::size_t temperatureCount = 0;
    std::int64_t sum = 0;
    for (const ArchivedSample& s : samples) {
        if (!withinSensorRange(s.tenths)) {
            // The copy is made only when the first value out of range turns up, so the usual
            // period is not copied at all. It takes the samples before that one, and later
            // temperatures are appended below: with the third of five bad, the first two are
            // copied here and the last two follow. The test must come before the push_back, which
            // ends the empty state.
            if (figures.outOfRange.empty())
                temperatures.assign(samples.begin(), samples.begin() + (&s - samples.data()));
            figures.outOfRange.push_back(s);
            continue;
        }
        // The count test lets the first temperature replace the initial 0, which would otherwise
        // stand as the minimum of a period between 4 and 6 degrees. The strict comparison keeps
        // the first occurrence on a tie.
        if (temperatureCount == 0 || s.tenths < figures.minTenths) {
            figures.minTenths = s.tenths;
            figures.minAt = s.minute;
        }
        if (temperatureCount == 0 || s.tenths > figures.maxTenths) {
            figures.maxTenths = s.tenths;
            figures.maxAt = s.minute;
        }
        sum += s.tenths;
        ++temperatureCount;
        if (!figures.outOfRange.empty()) temperatures.push_back(s);
    }
    if (temperatureCount > 0) {
        figures.meanTenths = roundedQuotient(sum, static_cast<std::int64_t>(temperatureCount));
        figures.mktCelsius = meanKineticTemperature(
            figures.outOfRange.empty() ? samples : std::span<const ArchivedSample>(temperatures));
    }

    // Coverage and gaps over what is known of the period; a sample out of
    // range was logged, so it is no gap.
    figures.span = countedSpan(samples, period, knownUntil);
    figures.gaps = spanGaps(samples, figures.span);
    for (const Gap& gap : figures.gaps) figures.missingMinutes += missingIn(gap, figures.span);
    if (!figures.span.empty()) {
        const std::int64_t known = figures.span.minutes();
        // Cut down, never rounded up: 10 minutes missing of 1440 gives 14300000 / 1440 = 9930, and
        // even one missing minute keeps the figure below 10000.
        figures.coverageHundredths =
            (known - figures.missingMinutes) * kHundredthsOfWholePercent / known;
    }
    return figures;
}

std::vector<Gap> findGaps(std::span<const ArchivedSample> samples) {
    std::vector<Gap> gaps;
    // Looks only between neighbours, so unlike spanGaps() it reports nothing at the edges and
    // nothing for fewer than two samples.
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
        // Needs temperatures above absolute zero, so callers filter out sensor faults first:
        // -3276,8 degrees would give a negative kelvin value and turn the exponent's sign.
        return -kActivationOverGasConstantKelvin / (tenthsToDegrees(tenths) + kZeroCelsiusInKelvin);
    };
    double largest = -INFINITY;
    for (const ArchivedSample& s : samples) largest = std::max(largest, exponent(s.tenths));
    double sum = 0;
    // The largest term becomes exactly 1, so the sum lies between 1 and the number of samples and
    // its logarithm is well defined.
    for (const ArchivedSample& s : samples) sum += std::exp(exponent(s.tenths) - largest);
    // Puts the factored-out largest term back and divides by the count, all in logarithms. With
    // equal samples the sum equals the count, both logarithms cancel, and the formula returns that
    // same temperature.
    const double logMean = largest + std::log(sum) - std::log(static_cast<double>(samples.size()));
    return kActivationOverGasConstantKelvin / -logMean - kZeroCelsiusInKelvin;
}

namespace {

DayExtremes dayAt(WallMinute day) {
    const SampleTime date = timeAtMinutes(day * kMinutesPerDay);
    DayExtremes extremes;
    extremes.year = date.year;
    extremes.month = date.month;
    extremes.day = date.day;
    return extremes;
}

void addToDay(DayExtremes& d, const ArchivedSample& s) {
    if (!withinSensorRange(s.tenths)) {
        ++d.outOfRange;
        return;
    }
    // samples counts temperatures alone and is raised last, so 0 here means the day's extremes are
    // still unset, even after values out of range.
    if (d.samples == 0 || s.tenths < d.minTenths) d.minTenths = s.tenths;
    if (d.samples == 0 || s.tenths > d.maxTenths) d.maxTenths = s.tenths;
    ++d.samples;
}

}  // namespace

std::vector<DayExtremes> dailyExtremes(std::span<const ArchivedSample> samples) {
    std::vector<DayExtremes> days;
    WallMinute currentDay = 0;
    for (const ArchivedSample& s : samples) {
        const WallMinute day = dayOf(s.minute);
        // The emptiness test is needed because the initial 0 is itself a real day, 1 January 1970.
        // A new entry opens at each change of day, so samples out of time order would list a day
        // twice.
        if (days.empty() || day != currentDay) {
            currentDay = day;
            days.push_back(dayAt(day));
        }
        addToDay(days.back(), s);
    }
    return days;
}

std::vector<DayExtremes> dailyExtremes(std::span<const ArchivedSample> samples, WallMinute from,
                                       WallMinute to) {
    std::vector<DayExtremes> days;
    if (to < from) return days;
    const WallMinute firstDay = dayOf(from);
    const WallMinute lastDay = dayOf(to);
    days.reserve(static_cast<std::size_t>(lastDay - firstDay + 1));
    // Entries are laid out for all days first, so a day without samples keeps its place and a
    // sample's entry is found by subtracting firstDay.
    for (WallMinute day = firstDay; day <= lastDay; ++day) days.push_back(dayAt(day));
    for (const ArchivedSample& s : samples) {
        // Keeps the index below within the table; on the first and last day it also leaves out
        // samples beyond the given minutes.
        if (s.minute < from || s.minute > to) continue;
        addToDay(days[static_cast<std::size_t>(dayOf(s.minute) - firstDay)], s);
    }
    return days;
}

std::string coverageText(std::int64_t hundredths, std::string_view decimalSeparator) {
    return hundredthsText(hundredths, decimalSeparator);
}

std::string liveWatchShareText(std::int64_t hundredths, std::string_view decimalSeparator) {
    return hundredthsText(hundredths, decimalSeparator) + " % okresu";
}

std::string liveWatchText(std::int64_t hundredths, std::string_view decimalSeparator) {
    return std::string(kLiveWatchLabel) + ": " + liveWatchShareText(hundredths, decimalSeparator);
}

std::string mktText(double celsius, std::string_view decimalSeparator) {
    // Rounded before the sign is looked at, so -0.004 becomes 0 and reads "0,00" without a minus.
    return hundredthsText(std::llround(celsius * 100.0), decimalSeparator);
}

std::string durationInWords(std::int64_t minutes) {
    if (minutes <= 0) return "0 min";
    const std::int64_t days = minutes / kMinutesPerDay;
    const std::int64_t hours = minutes % kMinutesPerDay / kMinutesPerHour;
    // A day is a whole number of hours, so the days need not be taken off first.
    const std::int64_t rest = minutes % kMinutesPerHour;
    std::string text;
    auto add = [&text](std::int64_t value, const char* unit) {
        // Parts equal to zero are left out: 1500 minutes reads "1 dzień 1 h". The text still
        // cannot be empty, since for a positive number of minutes at least one part is not zero.
        if (value == 0) return;
        if (!text.empty()) text += ' ';
        text += std::to_string(value) + ' ' + unit;
    };
    add(days, days == 1 ? "dzień" : "dni");
    add(hours, "h");
    add(rest, "min");
    return text;
}

}  // namespace kalorvis
