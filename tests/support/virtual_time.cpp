/*
 * Simulates time by jumping from one due event to the next, running each on the caller's thread.
 * Timers register themselves with their VirtualTime, which must therefore outlive them. Handlers
 * see now() at their own due time and may plan more work, which still runs in the same advance if
 * it is due by then.
 */
#include "tests/support/virtual_time.h"

#include <algorithm>
#include <optional>

namespace kalorvis::testing_support {

void VirtualTime::after(std::int64_t delayMs, std::function<void()> action) {
    actions_.push_back({now_ + delayMs, nextOrder_++, std::move(action)});
}

void VirtualTime::advanceTo(std::int64_t when) {
    for (;;) {
        // The earliest action and the earliest running timer due by `when`.
        auto action = std::min_element(
            actions_.begin(), actions_.end(), [](const Action& a, const Action& b) {
                // Actions for the same moment run in the order they were added.
                return a.when != b.when ? a.when < b.when : a.order < b.order;
            });
        VirtualTimer* timer = nullptr;
        for (VirtualTimer* t : timers_) {
            // The strict comparison leaves a tie to the timer created first.
            if (t->enabled_ && (timer == nullptr || t->due_ < timer->due_)) timer = t;
        }
        const bool actionDue = action != actions_.end() && action->when <= when;
        const bool timerDue = timer != nullptr && timer->due_ <= when;
        if (actionDue && (!timerDue || action->when <= timer->due_)) {
            // The clock does not run backwards, even for an action planned with a negative delay.
            now_ = std::max(now_, action->when);
            // Taken out of the list before it runs, since the action may call after() and so move
            // the vector's elements.
            std::function<void()> run = std::move(action->run);
            actions_.erase(action);
            run();
        } else if (timerDue) {
            now_ = std::max(now_, timer->due_);
            timer->fire();
        } else {
            break;
        }
    }
    now_ = std::max(now_, when);
}

VirtualTimer::VirtualTimer(VirtualTime& time, int intervalMs) : time_(time), interval_(intervalMs) {
    time_.timers_.push_back(this);
}

VirtualTimer::~VirtualTimer() {
    std::erase(time_.timers_, this);
}

void VirtualTimer::setEnabled(bool enabled) {
    if (enabled && !enabled_) due_ = time_.now() + interval_;
    enabled_ = enabled;
}

void VirtualTimer::setInterval(int milliseconds) {
    interval_ = milliseconds;
    if (enabled_) due_ = time_.now() + interval_;
}

void VirtualTimer::fire() {
    // Set before the handler, so that the handler can still change the interval or stop the timer.
    // With an interval of 100 enabled at 0, advanceTo(300) ticks at 100, 200 and 300.
    due_ = time_.now() + interval_;
    ++ticks_;
    if (handler_) handler_();
}

}  // namespace kalorvis::testing_support
