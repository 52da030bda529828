#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

#include "platform/timer.h"

namespace kalorvis {

// A window timer on QTimer with millisecond precision. Enabling a running
// timer changes nothing; a new interval restarts a running countdown. An
// enabled timer whose interval is zero or negative never ticks (as a window
// timer does), rather than firing on every pass of the event loop.
class QtTimer final : public QObject, public Timer {
    Q_OBJECT
  public:
    QtTimer(int intervalMs, bool enabled, std::function<void()> onTick, QObject* parent = nullptr);

    void setEnabled(bool enabled) override;
    bool enabled() const override;
    void setInterval(int milliseconds) override;
    int interval() const override;

  private:
    void startOrStop();

    bool enabled_ = false;
    QTimer timer_{this};  // a child, so tests and tools can find it
    std::function<void()> onTick_;
};

}  // namespace kalorvis
