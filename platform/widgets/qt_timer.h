#pragma once

#include <QObject>
#include <QTimer>
#include <functional>

#include "platform/timer.h"

namespace kalorvis {

// A window timer on QTimer with millisecond precision. Enabling a running
// timer changes nothing; a new interval restarts a running countdown.
class QtTimer final : public QObject, public Timer {
    Q_OBJECT
public:
    QtTimer(int intervalMs, bool enabled, std::function<void()> onTick,
            QObject* parent = nullptr);

    void setEnabled(bool enabled) override;
    bool enabled() const override;
    void setInterval(int milliseconds) override;
    int interval() const override;

private:
    QTimer timer_;
    std::function<void()> onTick_;
};

}  // namespace kalorvis
