#include "platform/widgets/qt_timer.h"

#include <algorithm>

namespace kalorvis {

namespace {
const SystemClock kSystemClock;
}

QtTimer::QtTimer(int intervalMs, bool enabled, std::function<void()> onTick, QObject* parent)
    : QObject(parent),
      enabled_(enabled),
      interval_(std::max(0, intervalMs)),
      clock_(&kSystemClock),
      onTick_(std::move(onTick)) {
    // Precise timers: the protocol's 20 and 30 ms waits must not drift.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(interval_);
    connect(&timer_, &QTimer::timeout, this, [this] { tick(); });
    restartCountdown();
}

void QtTimer::setEnabled(bool enabled) {
    if (enabled == enabled_) return;  // enabling a running timer does not restart it
    enabled_ = enabled;
    restartCountdown();
}

bool QtTimer::enabled() const {
    return enabled_;
}

void QtTimer::setInterval(int milliseconds) {
    // A new interval restarts a running countdown, as the window timer does.
    interval_ = std::max(0, milliseconds);
    restartCountdown();
}

int QtTimer::interval() const {
    return interval_;
}

void QtTimer::setAsleep(bool asleep) {
    if (asleep == asleep_) return;
    asleep_ = asleep;
    if (asleep_) {
        timer_.stop();
        return;
    }
    if (!counting()) return;
    const std::int64_t now = clock_->monotonicMs();
    const std::int64_t missed = grid_.catchUp(now);
    // The first countdown after waking runs to the next tick on the grid.
    timer_.start(static_cast<int>(grid_.msUntilNext(now)));
    if (missed > 0 && onMissed_) onMissed_(missed);
}

void QtTimer::setMissedTicksHandler(std::function<void(std::int64_t)> onMissed) {
    onMissed_ = std::move(onMissed);
}

void QtTimer::setClock(const Clock& clock) {
    clock_ = &clock;
    restartCountdown();
}

void QtTimer::setCountdownStart(std::int64_t monotonicMs) {
    if (!counting()) return;
    const std::int64_t now = clock_->monotonicMs();
    grid_.restart(std::min(monotonicMs, now), interval_);
    if (asleep_) return;
    const std::int64_t missed = grid_.catchUp(now);
    timer_.start(static_cast<int>(grid_.msUntilNext(now)));
    if (missed > 0 && onMissed_) onMissed_(missed);
}

void QtTimer::restartCountdown() {
    if (!counting()) {
        timer_.stop();
        return;
    }
    grid_.restart(clock_->monotonicMs(), interval_);
    if (asleep_)
        timer_.stop();
    else
        timer_.start(interval_);
}

void QtTimer::tick() {
    grid_.ticked(clock_->monotonicMs());
    // After a shortened first countdown (on waking) go back to the interval.
    if (timer_.interval() != interval_) timer_.start(interval_);
    if (onTick_) onTick_();
}

}  // namespace kalorvis
