#pragma once

#include <QObject>
#include <QTimer>
#include <chrono>
#include <functional>
#include <vector>

namespace kalorvis {

class AutoDownload;

// The rooms' last downloads before the program ends: each room asked
// (AutoDownload::fetchBeforeEnd) fetches at the same time, and the program
// ends once every one has ended, or at the bound, whichever comes first, so
// closing can never hang on a recorder. Runs on the user-interface thread.
class ClosingDownload final : public QObject {
    Q_OBJECT
  public:
    explicit ClosingDownload(QObject* parent = nullptr);

    // Asks each download; returns whether any is awaited. end then runs
    // once, from the event loop, when the last awaited one has ended and
    // telling (alarm commands the logs' findings started) says no more, or
    // when limit has passed.
    bool start(const std::vector<AutoDownload*>& downloads, std::chrono::milliseconds limit,
               std::function<void()> end, std::function<bool()> telling = {});
    bool running() const { return static_cast<bool>(end_); }
    // The program ends another way (a signal, a second close): end never runs.
    void cancel();

  private:
    void oneEnded();
    void finishWhenTold();
    void finish();

    int awaited_ = 0;
    std::function<void()> end_;
    std::function<bool()> telling_;
    QTimer bound_;
    QTimer told_;
};

}  // namespace kalorvis
