#include "platform/event_loop.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <ctime>
#include <deque>
#include <limits>
#include <map>
#include <mutex>
#include <system_error>
#include <vector>

namespace kalorvis {

struct EventLoop::Impl {
    int wakeFd = -1;
    std::mutex mutex;  // guards posted
    std::deque<std::function<void()>> posted;
    std::atomic<bool> quitting{false};
    std::atomic<std::uint64_t> wakeUps{0};
    std::vector<LoopTimer*> timers;                  // the loop's thread only
    std::map<int, std::function<void()>> readables;  // the loop's thread only
    std::uint64_t round = 0;

    void wake() const {
        const std::uint64_t one = 1;
        // A full counter already wakes the loop; nothing else can fail here.
        [[maybe_unused]] const auto written = ::write(wakeFd, &one, sizeof one);
    }

    void drainWake() const {
        std::uint64_t count = 0;
        [[maybe_unused]] const auto read = ::read(wakeFd, &count, sizeof count);
    }

    // Milliseconds until the nearest enabled timer (0: one is due), -1: none.
    int timeoutMs(std::int64_t now) const {
        std::int64_t nearest = std::numeric_limits<std::int64_t>::max();
        for (const LoopTimer* timer : timers)
            if (timer->enabled_) nearest = std::min(nearest, timer->dueMs_);
        if (nearest == std::numeric_limits<std::int64_t>::max()) return -1;
        if (nearest <= now) return 0;
        // Rounded up: waking a millisecond early would be a wake-up for nothing.
        return static_cast<int>(std::min<std::int64_t>(nearest - now, 24 * 3600 * 1000));
    }

    void runPosted() {
        std::deque<std::function<void()>> tasks;
        {
            std::lock_guard lock(mutex);
            tasks.swap(posted);
        }
        while (!tasks.empty() && !quitting) {
            auto task = std::move(tasks.front());
            tasks.pop_front();
            task();
        }
        if (tasks.empty()) return;
        // Quit under way: what is left keeps its place before later posts.
        std::lock_guard lock(mutex);
        while (!tasks.empty()) {
            posted.push_front(std::move(tasks.back()));
            tasks.pop_back();
        }
    }

    // Each timer due at `now` fires once this round, earliest first; a tick
    // may stop, restart or destroy any timer, so the list is looked at anew.
    void fireDue(std::int64_t now) {
        ++round;
        while (!quitting) {
            LoopTimer* next = nullptr;
            for (LoopTimer* timer : timers) {
                if (!timer->enabled_ || timer->dueMs_ > now || timer->round_ == round) continue;
                if (!next || timer->dueMs_ < next->dueMs_) next = timer;
            }
            if (!next) return;
            next->round_ = round;
            next->fire(now);
        }
    }
};

std::int64_t EventLoop::nowMs() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

EventLoop::EventLoop() : impl_(std::make_unique<Impl>()) {
    impl_->wakeFd = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (impl_->wakeFd < 0) throw std::system_error(errno, std::generic_category(), "eventfd");
}

EventLoop::~EventLoop() {
    ::close(impl_->wakeFd);
}

void EventLoop::post(std::function<void()> task) {
    {
        std::lock_guard lock(impl_->mutex);
        impl_->posted.push_back(std::move(task));
    }
    impl_->wake();
}

void EventLoop::quit() {
    impl_->quitting = true;
    impl_->wake();
}

void EventLoop::watchReadable(int fd, std::function<void()> handler) {
    impl_->readables[fd] = std::move(handler);
}

void EventLoop::stopWatching(int fd) {
    impl_->readables.erase(fd);
}

std::uint64_t EventLoop::wakeUps() const {
    return impl_->wakeUps;
}

void EventLoop::run() {
    Impl& d = *impl_;
    d.quitting = false;
    std::vector<pollfd> fds;
    std::vector<int> ready;
    while (!d.quitting) {
        fds.assign(1, pollfd{d.wakeFd, POLLIN, 0});
        for (const auto& [fd, handler] : d.readables) fds.push_back(pollfd{fd, POLLIN, 0});
        const int result = ::poll(fds.data(), fds.size(), d.timeoutMs(nowMs()));
        ++d.wakeUps;
        if (result < 0 && errno != EINTR)
            throw std::system_error(errno, std::generic_category(), "poll");
        if (result > 0 && (fds[0].revents & POLLIN)) d.drainWake();
        d.runPosted();
        ready.clear();
        if (result > 0)
            for (std::size_t i = 1; i < fds.size(); ++i)
                if (fds[i].revents) ready.push_back(fds[i].fd);
        for (const int fd : ready) {
            if (d.quitting) break;
            // A handler may have stopped watching another descriptor.
            const auto found = d.readables.find(fd);
            if (found == d.readables.end()) continue;
            auto handler = found->second;
            handler();
        }
        d.fireDue(nowMs());
    }
}

LoopTimer::LoopTimer(EventLoop& loop, int intervalMs, std::function<void()> tick)
    : loop_(loop), intervalMs_(std::max(0, intervalMs)), tick_(std::move(tick)) {
    loop_.impl_->timers.push_back(this);
}

LoopTimer::~LoopTimer() {
    auto& timers = loop_.impl_->timers;
    timers.erase(std::remove(timers.begin(), timers.end(), this), timers.end());
}

void LoopTimer::setEnabled(bool enabled) {
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (enabled_) dueMs_ = EventLoop::nowMs() + intervalMs_;
}

void LoopTimer::setInterval(int milliseconds) {
    intervalMs_ = std::max(0, milliseconds);
    if (enabled_) dueMs_ = EventLoop::nowMs() + intervalMs_;
}

void LoopTimer::fire(std::int64_t nowMs) {
    if (singleShot_) {
        enabled_ = false;
    } else {
        // The next tick keeps the grid; a late loop skips missed ticks
        // rather than firing them in a burst.
        dueMs_ += intervalMs_;
        if (dueMs_ <= nowMs) dueMs_ = nowMs + intervalMs_;
    }
    if (tick_) tick_();
}

}  // namespace kalorvis
