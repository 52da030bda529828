#pragma once

#include <QObject>
#include <QTimer>
#include <cstdint>
#include <functional>

#include "platform/clock.h"
#include "platform/tick_grid.h"
#include "platform/timer.h"

namespace kalorvis {

// A window timer on QTimer with millisecond precision. Enabling a running
// timer changes nothing; a new interval restarts a running countdown. An
// enabled timer whose interval is zero or negative never ticks (as a window
// timer does), rather than firing on every pass of the event loop.
//
// A timer whose ticks only matter while something is on screen can be put
// to sleep: it stays enabled and its countdown goes on, but it no longer
// wakes the program. On waking it hands the number of ticks it slept through
// to the missed-ticks handler, then ticks on where it would have ticked had
// it stayed awake.
class QtTimer final : public QObject, public Timer {
    Q_OBJECT
  public:
    QtTimer(int intervalMs, bool enabled, std::function<void()> onTick, QObject* parent = nullptr);

    void setEnabled(bool enabled) override;
    bool enabled() const override;
    void setInterval(int milliseconds) override;
    int interval() const override;

    void setAsleep(bool asleep);
    bool asleep() const { return asleep_; }
    void setMissedTicksHandler(std::function<void(std::int64_t)> onMissed);
    // The clock that measures a sleeping countdown; the system's steady clock
    // unless set. Setting it restarts a running countdown.
    void setClock(const Clock& clock);
    // The countdown started at this time of the timer's clock rather than
    // now: for a timer made later than what it stands for, which ticks (or
    // catches up on waking) as if it had been running since then.
    void setCountdownStart(std::int64_t monotonicMs);

  private:
    bool counting() const { return enabled_ && interval_ > 0; }
    void restartCountdown();
    void tick();

    bool enabled_ = false;
    bool asleep_ = false;
    int interval_ = 0;
    const Clock* clock_;
    TickGrid grid_;
    QTimer timer_{this};  // a child, so tests and tools can find it
    std::function<void()> onTick_;
    std::function<void(std::int64_t)> onMissed_;
};

}  // namespace kalorvis
