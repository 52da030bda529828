#include "platform/widgets/qt_timer.h"

#include <algorithm>

namespace kalorvis {

QtTimer::QtTimer(int intervalMs, bool enabled, std::function<void()> onTick, QObject* parent)
    : QObject(parent), enabled_(enabled), onTick_(std::move(onTick)) {
    // Precise timers: the protocol's 20 and 30 ms waits must not drift.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(std::max(0, intervalMs));
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (onTick_) onTick_();
    });
    startOrStop();
}

void QtTimer::setEnabled(bool enabled) {
    if (enabled == enabled_) return;  // enabling a running timer does not restart it
    enabled_ = enabled;
    startOrStop();
}

bool QtTimer::enabled() const {
    return enabled_;
}

void QtTimer::setInterval(int milliseconds) {
    // QTimer::setInterval restarts a running countdown, as the window timer does.
    timer_.setInterval(std::max(0, milliseconds));
    startOrStop();
}

int QtTimer::interval() const {
    return timer_.interval();
}

void QtTimer::startOrStop() {
    const bool shouldRun = enabled_ && timer_.interval() > 0;
    if (shouldRun == timer_.isActive()) return;
    if (shouldRun)
        timer_.start();
    else
        timer_.stop();
}

}  // namespace kalorvis
