#pragma once

#include <cstdint>
#include <functional>
#include <memory>

#include "platform/timer.h"
#include "platform/ui_dispatcher.h"

namespace kalorvis {

class LoopTimer;

// A small event loop for a program without a window: one thread waits in
// poll() for the nearest timer, a descriptor that became readable or a task
// posted from another thread (an eventfd wakes it). Between events it sleeps:
// no polling, one wake-up per timer that falls due. It is the user-interface
// thread of such a program: its timers and posted tasks run there, so the
// device logic and the line's monitor thread work on it as on Qt's loop.
class EventLoop final : public UiDispatcher {
  public:
    EventLoop();
    ~EventLoop() override;  // every timer made on it must be gone by then
    EventLoop(const EventLoop&) = delete;
    EventLoop& operator=(const EventLoop&) = delete;

    // Runs timers, descriptors and posted tasks until quit(); then returns,
    // leaving what is still posted for the next run().
    void run();
    // Ends run() after the task or handler under way; from any thread.
    void quit();
    // From any thread: runs task on the loop's thread, in the order posted.
    void post(std::function<void()> task) override;
    // Calls handler on the loop's thread whenever fd is readable (the
    // handler must read it, or it is called again at once). One handler per
    // descriptor; the descriptor stays the caller's.
    void watchReadable(int fd, std::function<void()> handler);
    void stopWatching(int fd);

    // The loop's own clock, milliseconds on CLOCK_MONOTONIC.
    static std::int64_t nowMs();

    // How many times poll() returned (tests and measurements).
    std::uint64_t wakeUps() const;

  private:
    friend class LoopTimer;
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A timer of an EventLoop with the semantics of the window's timers
// (platform/timer.h): repeating while enabled, a new interval restarts a
// running countdown. A single-shot timer stops itself before its tick.
// Made, used and destroyed on the loop's thread.
class LoopTimer final : public Timer {
  public:
    LoopTimer(EventLoop& loop, int intervalMs, std::function<void()> tick = {});
    ~LoopTimer() override;
    LoopTimer(const LoopTimer&) = delete;
    LoopTimer& operator=(const LoopTimer&) = delete;

    void setEnabled(bool enabled) override;
    bool enabled() const override { return enabled_; }
    void setInterval(int milliseconds) override;
    int interval() const override { return intervalMs_; }

    void setTick(std::function<void()> tick) { tick_ = std::move(tick); }
    void setSingleShot(bool singleShot) { singleShot_ = singleShot; }
    // When it falls due next (EventLoop::nowMs), while enabled.
    std::int64_t dueMs() const { return dueMs_; }

  private:
    friend class EventLoop;
    void fire(std::int64_t nowMs);

    EventLoop& loop_;
    int intervalMs_;
    std::function<void()> tick_;
    bool enabled_ = false;
    bool singleShot_ = false;
    std::int64_t dueMs_ = 0;
    std::uint64_t round_ = 0;  // the loop's round it last fired in
};

}  // namespace kalorvis
