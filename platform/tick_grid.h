#pragma once

#include <cstdint>

namespace kalorvis {

// The ticks of a periodic timer laid on a fixed grid: one is due every
// interval from the moment its countdown started. A timer that stops waking
// the program for a while (its window is not on screen) asks the grid on
// waking how many ticks it slept through and how long until the next one, so
// the ticks that follow fall where they would have fallen had it never slept.
// Times are milliseconds on a steady clock.
class TickGrid {
  public:
    // Starts a countdown at nowMs: the first tick is due one interval later.
    // An interval below 1 ms counts as 1 ms.
    void restart(std::int64_t nowMs, std::int64_t intervalMs);

    // A tick was delivered at nowMs. It stands for the tick that was due; when
    // it came so late that the next one is already past, the grid starts
    // afresh from now, as a Qt timer that falls behind skips its lost ticks.
    void ticked(std::int64_t nowMs);

    // The ticks due up to and including nowMs that were never delivered; the
    // grid moves past them. A clock that went backwards starts a new countdown
    // at nowMs and counts nothing.
    std::int64_t catchUp(std::int64_t nowMs);

    // Milliseconds from nowMs until the next tick is due, within 0..interval.
    std::int64_t msUntilNext(std::int64_t nowMs) const;

    std::int64_t nextDueMs() const { return dueMs_; }

  private:
    std::int64_t intervalMs_ = 1;
    std::int64_t dueMs_ = 1;
};

}  // namespace kalorvis
