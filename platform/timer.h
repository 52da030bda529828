#pragma once

#include <functional>

namespace kalorvis {

// A window timer as the device logic sees it.
// - setEnabled(true) on a running timer changes nothing (no restart);
// - setInterval() on a running timer restarts its countdown;
// - setInterval() on a stopped timer only stores the value.
// The owner connects the tick to the right handler.
class Timer {
  public:
    virtual ~Timer() = default;
    virtual void setEnabled(bool enabled) = 0;
    virtual bool enabled() const = 0;
    virtual void setInterval(int milliseconds) = 0;
    virtual int interval() const = 0;
};

}  // namespace kalorvis
