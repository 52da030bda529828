#pragma once

#include <QObject>
#include <QSocketNotifier>
#include <functional>

namespace kalorvis {

// Turns SIGTERM and SIGINT into a call on the user-interface thread, so the
// program can close its main window cleanly instead of dying mid-handler.
// The signal handler only writes a byte to a pipe; a socket notifier on the
// other end runs onSignal in the event loop. One instance per program.
class QuitOnSignal final : public QObject {
    Q_OBJECT
  public:
    explicit QuitOnSignal(std::function<void()> onSignal, QObject* parent = nullptr);
    ~QuitOnSignal() override;

    // True once a signal has arrived (also before the event loop runs).
    static bool signalled();

  private:
    std::function<void()> onSignal_;
    QSocketNotifier* notifier_ = nullptr;
};

}  // namespace kalorvis
