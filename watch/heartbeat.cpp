/*
 * Builds what a heartbeat carries from the rooms' readings and decides when one goes out.
 * HeartbeatSchedule keeps the interval and the due time and is told the time; Heartbeat reads the
 * clock and sets the timer. Both follow() and tick() end by arming the timer anew, so it stands at
 * the due time in force.
 */
#include "watch/heartbeat.h"

#include <algorithm>
#include <limits>

#include "model/tenths.h"

namespace kalorvis {

namespace {
std::string optionalTenths(const std::optional<std::int32_t>& tenths) {
    return tenths ? tenthsText(*tenths) : std::string();
}
}  // namespace

AlarmCommandEnvironment heartbeatEnvironment(const std::vector<HeartbeatRoom>& rooms,
                                             std::int64_t nowUtc) {
    std::string lines;
    for (const HeartbeatRoom& room : rooms) {
        if (!lines.empty()) lines += '\n';
        lines += room.name + '\t' + optionalTenths(room.tenths) + '\t' +
                 (room.atUtc ? alarmCommandMinute(*room.atUtc) : std::string());
    }
    // An empty list has no front(), so an empty room stands in and its fields go out blank.
    const HeartbeatRoom first = rooms.empty() ? HeartbeatRoom{} : rooms.front();
    return {{
        {"KALORVIS_EVENT", "heartbeat"},
        {"KALORVIS_TEMPERATURE", optionalTenths(first.tenths)},
        {"KALORVIS_LIMIT", ""},
        {"KALORVIS_SINCE", alarmCommandMinute(nowUtc)},
        {"KALORVIS_ROOM", first.name},
        {"KALORVIS_READINGS", lines},
    }};
}

std::int64_t heartbeatIntervalMs(int hours, std::int64_t hourMs) {
    return hours > 0 && hourMs > 0 ? hours * hourMs : 0;
}

void HeartbeatSchedule::follow(std::int64_t intervalMs, std::int64_t nowMs) {
    intervalMs = std::max<std::int64_t>(intervalMs, 0);
    if (intervalMs == intervalMs_) return;
    intervalMs_ = intervalMs;
    dueMs_ = nowMs + intervalMs_;
}

std::optional<std::int64_t> HeartbeatSchedule::nextDueMs() const {
    if (intervalMs_ == 0) return std::nullopt;
    return dueMs_;
}

bool HeartbeatSchedule::takeDue(std::int64_t nowMs) {
    if (intervalMs_ == 0 || nowMs < dueMs_) return false;
    // Counted from nowMs, not from the old due time, so a late call gives one heartbeat and no
    // burst.
    dueMs_ = nowMs + intervalMs_;
    return true;
}

Heartbeat::Heartbeat(Timer& timer, const Clock& clock, std::function<void()> send)
    : timer_(timer), clock_(clock), send_(std::move(send)) {}

void Heartbeat::follow(std::int64_t intervalMs) {
    schedule_.follow(intervalMs, clock_.monotonicMs());
    arm();
}

void Heartbeat::tick() {
    // A timer may come a little early: it is armed again for the rest.
    if (schedule_.takeDue(clock_.monotonicMs()) && send_) send_();
    // Needed after a refusal too: 600 hours are 2,160,000,000 ms, more than a 32-bit int holds, so
    // the first tick comes early and the rest is armed here.
    arm();
}

void Heartbeat::arm() {
    timer_.setEnabled(false);
    const std::optional<std::int64_t> due = schedule_.nextDueMs();
    if (!due) return;
    // A due time already past still gets a wait of 1 ms, never zero or less.
    const std::int64_t waitMs = std::max<std::int64_t>(*due - clock_.monotonicMs(), 1);
    // A timer takes an int: a longer wait is cut, and the tick arms it again.
    timer_.setInterval(
        static_cast<int>(std::min<std::int64_t>(waitMs, std::numeric_limits<int>::max())));
    timer_.setEnabled(true);
}

}  // namespace kalorvis
