#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/ui_dispatcher.h"

namespace kalorvis::testing_support {

// A stand-in user-interface thread: runs posted tasks one at a time, in
// order, on a thread of its own. runSync() runs code there and waits, so a
// test can act as the user-interface thread does.
class ThreadUiDispatcher final : public UiDispatcher {
  public:
    ThreadUiDispatcher();
    // Stops the thread; tasks still queued are dropped.
    ~ThreadUiDispatcher() override;

    void post(std::function<void()> task) override;
    // Runs task on the dispatcher's thread and waits for it; an exception it
    // throws is rethrown here.
    void runSync(const std::function<void()>& task);
    bool onUiThread() const { return std::this_thread::get_id() == thread_.get_id(); }

  private:
    void loop();

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<std::function<void()>> tasks_;
    bool stopping_ = false;
    std::thread thread_;
};

// Keeps posted tasks until the test runs them with runPending(), on the
// test's own thread.
class QueuedUiDispatcher final : public UiDispatcher {
  public:
    void post(std::function<void()> task) override;
    // Runs the tasks queued so far; returns how many ran.
    std::size_t runPending();
    std::size_t pending() const;

  private:
    mutable std::mutex mutex_;
    std::deque<std::function<void()>> tasks_;
};

}  // namespace kalorvis::testing_support
