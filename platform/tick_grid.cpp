/*
 * Keeps one due time and moves it by whole intervals, so late calls do not shift later ticks
 * unless the grid restarts.
 */
#include "platform/tick_grid.h"

#include <algorithm>

namespace kalorvis {

void TickGrid::restart(std::int64_t nowMs, std::int64_t intervalMs) {
    intervalMs_ = std::max<std::int64_t>(1, intervalMs);
    dueMs_ = nowMs + intervalMs_;
}

void TickGrid::ticked(std::int64_t nowMs) {
    dueMs_ += intervalMs_;
    if (dueMs_ < nowMs) dueMs_ = nowMs + intervalMs_;
}

std::int64_t TickGrid::catchUp(std::int64_t nowMs) {
    if (dueMs_ - nowMs > intervalMs_) {
        dueMs_ = nowMs + intervalMs_;
        return 0;
    }
    if (dueMs_ > nowMs) return 0;
    // With interval 100, due 1000 and now 1250, this gives 250 / 100 + 1 = 3, and the next due
    // time is 1300.
    const std::int64_t missed = (nowMs - dueMs_) / intervalMs_ + 1;
    dueMs_ += missed * intervalMs_;
    return missed;
}

std::int64_t TickGrid::msUntilNext(std::int64_t nowMs) const {
    return std::clamp<std::int64_t>(dueMs_ - nowMs, 0, intervalMs_);
}

}  // namespace kalorvis
