/*
 * Converts between calendar fields and a running count of minutes, with std::chrono's day count as
 * the link between them. The conversions and the step to the next day do not check their date, so
 * it must already be one that isCalendarDate accepts.
 */
#include "model/wall_time.h"

#include <chrono>

namespace kalorvis {

namespace {

// The report's years have four digits; the dates stop at the end of year 9999.
constexpr int kLastYear = 9999;

// Floor division for a positive divisor.
std::int64_t floorDiv(std::int64_t a, std::int64_t b) {
    // C++ division truncates toward zero, so -1 / 1440 gives 0; the remainder test lowers it to
    // -1.
    std::int64_t q = a / b;
    if (a % b != 0 && a < 0) --q;
    return q;
}

}  // namespace

std::int64_t minutesSinceEpoch(const SampleTime& time) {
    using namespace std::chrono;
    const sys_days day{year_month_day{std::chrono::year{time.year},
                                      std::chrono::month{unsigned(time.month)},
                                      std::chrono::day{unsigned(time.day)}}};
    return std::int64_t{day.time_since_epoch().count()} * kMinutesPerDay +
           time.hour * kMinutesPerHour + time.minute;
}

SampleTime timeAtMinutes(std::int64_t minutes) {
    using namespace std::chrono;
    const std::int64_t days = floorDiv(minutes, kMinutesPerDay);
    // Flooring keeps this within 0..1439 before 1970 too: minutes -1 gives day -1 and 1439, which
    // is 23:59 on 31 December 1969.
    const std::int64_t ofDay = minutes - days * kMinutesPerDay;
    const year_month_day date{sys_days{std::chrono::days{days}}};
    return SampleTime{int(date.year()), int(unsigned(date.month())), int(unsigned(date.day())),
                      int(ofDay / kMinutesPerHour), int(ofDay % kMinutesPerHour)};
}

bool isCalendarDate(int year, int month, int day) {
    // Ranges come first, since chrono's month and day cannot hold every int; ok() then refuses
    // days such as 29 February 2023.
    if (year < 1 || year > kLastYear || month < 1 || month > 12 || day < 1 || day > 31) {
        return false;
    }
    using namespace std::chrono;
    return year_month_day{std::chrono::year{year}, std::chrono::month{unsigned(month)},
                          std::chrono::day{unsigned(day)}}
        .ok();
}

SampleTime nextDay(SampleTime date) {
    using namespace std::chrono;
    const year_month_day today{std::chrono::year{date.year},
                               std::chrono::month{unsigned(date.month)},
                               std::chrono::day{unsigned(date.day)}};
    // Day arithmetic needs sys_days; hour and minute stay as given.
    const year_month_day tomorrow{sys_days{today} + days{1}};
    date.year = int(tomorrow.year());
    date.month = int(unsigned(tomorrow.month()));
    date.day = int(unsigned(tomorrow.day()));
    return date;
}

}  // namespace kalorvis
