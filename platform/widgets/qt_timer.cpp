#include "platform/widgets/qt_timer.h"

namespace kalorvis {

QtTimer::QtTimer(int intervalMs, bool enabled, std::function<void()> onTick, QObject* parent)
    : QObject(parent), onTick_(std::move(onTick)) {
    // Precise timers: the protocol's 20 and 30 ms waits must not drift.
    timer_.setTimerType(Qt::PreciseTimer);
    timer_.setInterval(intervalMs);
    connect(&timer_, &QTimer::timeout, this, [this] {
        if (onTick_) onTick_();
    });
    if (enabled) timer_.start();
}

void QtTimer::setEnabled(bool enabled) {
    if (enabled == timer_.isActive()) return;  // enabling a running timer does not restart it
    if (enabled)
        timer_.start();
    else
        timer_.stop();
}

bool QtTimer::enabled() const { return timer_.isActive(); }

void QtTimer::setInterval(int milliseconds) {
    // QTimer::setInterval restarts a running countdown, as the window timer does.
    timer_.setInterval(milliseconds);
}

int QtTimer::interval() const { return timer_.interval(); }

}  // namespace kalorvis
