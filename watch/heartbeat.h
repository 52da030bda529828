#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/timer.h"
#include "watch/alarm_command.h"

namespace kalorvis {

// The heartbeat ([alarm] heartbeat_hours): the site's alarm command told
// every so often that the watch still runs, with every room's latest
// reading, so a gateway that hears none knows nothing is watching. One rule
// for the window and the service alike: when it is due and what it carries.

// One room's latest reading, for the heartbeat.
struct HeartbeatRoom {
    std::string name;
    std::optional<std::int32_t> tenths;
    std::optional<std::int64_t> atUtc;
};
// What it carries: KALORVIS_EVENT=heartbeat, KALORVIS_SINCE now,
// KALORVIS_ROOM and KALORVIS_TEMPERATURE of the first room, and
// KALORVIS_READINGS: one line per room, "NAME<tab>TEMPERATURE<tab>TIME"
// (temperature and time empty where the room has no reading yet).
AlarmCommandEnvironment heartbeatEnvironment(const std::vector<HeartbeatRoom>& rooms,
                                             std::int64_t nowUtc);

inline constexpr std::int64_t kMsPerHour = 3600 * 1000;
// heartbeat_hours as an interval (0 or less: off); hourMs is how long an
// hour lasts, shorter only in tests.
std::int64_t heartbeatIntervalMs(int hours, std::int64_t hourMs = kMsPerHour);

// When it is due: an interval after the start, and an interval after each
// heartbeat, of running time on the steady clock (Clock::monotonicMs), which
// neither a clock set by hand nor summer or winter time moves. A changed
// interval counts from the moment it is taken; the same interval taken again
// (another setting saved, SIGHUP) keeps its count.
class HeartbeatSchedule {
  public:
    void follow(std::int64_t intervalMs, std::int64_t nowMs);
    std::int64_t intervalMs() const { return intervalMs_; }
    // None while off.
    std::optional<std::int64_t> nextDueMs() const;
    // Whether it is due at nowMs; when it is, the next counts from nowMs.
    bool takeDue(std::int64_t nowMs);

  private:
    std::int64_t intervalMs_ = 0;
    std::int64_t dueMs_ = 0;
};

// The schedule on a timer of the caller's (the window's QtTimer, the
// service's LoopTimer), armed to the next due time; send runs when it comes.
// The timer's tick must call tick().
class Heartbeat {
  public:
    Heartbeat(Timer& timer, const Clock& clock, std::function<void()> send);
    // The settings read (at start, on a change): the interval now in force.
    void follow(std::int64_t intervalMs);
    void tick();
    const HeartbeatSchedule& schedule() const { return schedule_; }

  private:
    void arm();

    Timer& timer_;
    const Clock& clock_;
    std::function<void()> send_;
    HeartbeatSchedule schedule_;
};

}  // namespace kalorvis
