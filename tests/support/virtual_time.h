#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "platform/clock.h"
#include "platform/timer.h"

namespace kalorvis::testing_support {

class VirtualTimer;

// A clock that moves only when a test advances it. Timers and one-off
// actions (such as bytes arriving on a line) fire in time order as it moves;
// at equal times actions go before timers, timers in creation order.
class VirtualTime {
  public:
    std::int64_t now() const { return now_; }
    void after(std::int64_t delayMs, std::function<void()> action);
    void advanceBy(std::int64_t ms) { advanceTo(now_ + ms); }
    void advanceTo(std::int64_t when);

  private:
    friend class VirtualTimer;
    struct Action {
        std::int64_t when;
        std::uint64_t order;
        std::function<void()> run;
    };
    std::int64_t now_ = 0;
    std::uint64_t nextOrder_ = 0;
    std::vector<Action> actions_;
    std::vector<VirtualTimer*> timers_;
};

// A window timer on virtual time, with the semantics the device logic
// expects: enabling a running timer changes nothing, a new interval restarts
// the countdown of a running timer.
class VirtualTimer final : public Timer {
  public:
    VirtualTimer(VirtualTime& time, int intervalMs);
    ~VirtualTimer() override;
    VirtualTimer(const VirtualTimer&) = delete;
    VirtualTimer& operator=(const VirtualTimer&) = delete;

    void onTick(std::function<void()> handler) { handler_ = std::move(handler); }

    void setEnabled(bool enabled) override;
    bool enabled() const override { return enabled_; }
    void setInterval(int milliseconds) override;
    int interval() const override { return interval_; }

    // When the next tick is due (meaningful while enabled).
    std::int64_t dueAt() const { return due_; }
    int tickCount() const { return ticks_; }

  private:
    friend class VirtualTime;
    void fire();

    VirtualTime& time_;
    std::function<void()> handler_;
    int interval_;
    bool enabled_ = false;
    std::int64_t due_ = 0;
    int ticks_ = 0;
};

// The program's clock on virtual time, with a settable local date.
class VirtualClock final : public Clock {
  public:
    explicit VirtualClock(const VirtualTime& time) : time_(time) {}
    std::int64_t monotonicMs() const override { return time_.now(); }
    LocalDateTime localNow() const override { return local; }
    std::int64_t utcSeconds() const override { return utc; }

    LocalDateTime local{2024, 5, 17, 10, 30, 0};
    std::int64_t utc = 1715941800;  // 2024-05-17 10:30 UTC

  private:
    const VirtualTime& time_;
};

}  // namespace kalorvis::testing_support
