#include "platform/clock.h"

#include <algorithm>
#include <chrono>
#include <ctime>

namespace kalorvis {

std::int64_t SystemClock::monotonicMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

std::int64_t SystemClock::utcSeconds() const {
    return static_cast<std::int64_t>(std::time(nullptr));
}

LocalDateTime localDateTimeOf(std::int64_t utcSeconds) {
    const std::time_t when = static_cast<std::time_t>(utcSeconds);
    std::tm tm{};
    localtime_r(&when, &tm);
    return {tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec};
}

namespace {

// The zone's offset from UTC (seconds east) at a moment.
std::int64_t offsetAt(std::int64_t utcSeconds) {
    const std::time_t when = static_cast<std::time_t>(utcSeconds);
    std::tm tm{};
    localtime_r(&when, &tm);
    return tm.tm_gmtoff;
}

}  // namespace

std::int64_t utcSecondsOfLocal(const LocalDateTime& local) {
    std::tm tm{};
    tm.tm_year = local.year - 1900;
    tm.tm_mon = local.month - 1;
    tm.tm_mday = local.day;
    tm.tm_hour = local.hour;
    tm.tm_min = local.minute;
    tm.tm_sec = local.second;
    // The wall time read as if it were UTC, then each offset of the day
    // around it: no zone changes its offset twice within two days.
    const std::int64_t asUtc = static_cast<std::int64_t>(timegm(&tm));
    constexpr std::int64_t kDay = 24 * 3600;
    const std::int64_t before = asUtc - offsetAt(asUtc - kDay);
    const std::int64_t after = asUtc - offsetAt(asUtc + kDay);
    const bool beforeNames = localDateTimeOf(before) == local;
    const bool afterNames = localDateTimeOf(after) == local;
    if (beforeNames && afterNames) return std::min(before, after);  // repeated: the first
    if (afterNames) return after;
    return before;  // it names it, or the wall time was skipped
}

LocalDateTime SystemClock::localNow() const {
    return localDateTimeOf(static_cast<std::int64_t>(std::time(nullptr)));
}

}  // namespace kalorvis
