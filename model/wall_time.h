#pragma once

#include <compare>
#include <cstdint>

namespace kalorvis {

// The recorder's wall clock: local dates and times to the minute, with no
// time zone (the recorder steps its clock ten minutes a row).

inline constexpr std::int64_t kMinutesPerHour = 60;
inline constexpr std::int64_t kMinutesPerDay = 24 * kMinutesPerHour;

// A local date and time of day to the minute, as a log's rows give it.
struct SampleTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31, a day the month has
    int hour = 0;   // 0..23
    int minute = 0;

    auto operator<=>(const SampleTime&) const = default;
};

// A moment of the recorder's wall clock, to the minute: minutes since
// 1 January 1970, 0:00 of that same clock (see minutesSinceEpoch).
using WallMinute = std::int64_t;

// Minutes since 1 January 1970, 0:00, of the same wall clock.
std::int64_t minutesSinceEpoch(const SampleTime& time);
// The wall-clock time that many minutes after 1 January 1970, 0:00.
SampleTime timeAtMinutes(std::int64_t minutes);

// The day after date (across month and year ends, leap years included).
SampleTime nextDay(SampleTime date);

// Whether year-month-day is a date of the calendar (years 1 to 9999).
bool isCalendarDate(int year, int month, int day);

}  // namespace kalorvis
