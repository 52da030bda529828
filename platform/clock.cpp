#include "platform/clock.h"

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

LocalDateTime SystemClock::localNow() const {
    return localDateTimeOf(static_cast<std::int64_t>(std::time(nullptr)));
}

}  // namespace kalorvis
