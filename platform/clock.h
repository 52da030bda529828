#pragma once

#include <cstdint>

namespace kalorvis {

// A local calendar date and time of day.
struct LocalDateTime {
    int year = 1970;
    int month = 1;  // 1..12
    int day = 1;    // 1..31
    int hour = 0;
    int minute = 0;
    int second = 0;
    bool operator==(const LocalDateTime&) const = default;
};

// The one rule from a moment (UTC seconds) to the local wall clock, the
// system's time zone with its summer and winter time: every wall time the
// program computes from a moment goes through it. The watch's own timers
// count in UTC seconds, which neither jump nor repeat at the changes.
LocalDateTime localDateTimeOf(std::int64_t utcSeconds);

// The same rule backwards: the moment (UTC seconds) a local wall time names.
// A wall time the change to winter time repeats names its first moment (still
// summer time); one the change to summer time skips is read with the offset
// in force before it (02:30 as 03:30 summer time), so later wall times never
// name earlier moments. Seconds are taken as given.
std::int64_t utcSecondsOfLocal(const LocalDateTime& local);

// Time as the program's logic reads it, so tests can set it.
class Clock {
  public:
    virtual ~Clock() = default;
    // Milliseconds on a steady clock (never jumps).
    virtual std::int64_t monotonicMs() const = 0;
    // The local wall-clock date and time.
    virtual LocalDateTime localNow() const = 0;
    // Seconds since the Unix epoch (UTC), for what is stored with a time.
    virtual std::int64_t utcSeconds() const = 0;
};

// The system's clocks.
class SystemClock final : public Clock {
  public:
    std::int64_t monotonicMs() const override;
    LocalDateTime localNow() const override;
    std::int64_t utcSeconds() const override;
};

}  // namespace kalorvis
