/*
 * Provides two task queues for tests: one drained by a thread of its own, the other by the test
 * when it asks. In both, the mutex guards the queue but is released while tasks run, so a running
 * task may post another.
 */
#include "tests/support/thread_dispatcher.h"

#include <exception>
#include <future>

namespace kalorvis::testing_support {

// thread_ is declared last, so the mutex, queue and flag exist before loop() uses them.
ThreadUiDispatcher::ThreadUiDispatcher() : thread_([this] { loop(); }) {}

ThreadUiDispatcher::~ThreadUiDispatcher() {
    {
        // Setting the flag under the lock keeps loop() from missing the wake-up between its check
        // and its sleep.
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void ThreadUiDispatcher::post(std::function<void()> task) {
    {
        std::lock_guard lock(mutex_);
        tasks_.push_back(std::move(task));
    }
    wake_.notify_all();
}

void ThreadUiDispatcher::runSync(const std::function<void()>& task) {
    // Waiting here for a posted task would block the one thread that could run it.
    if (onUiThread()) {
        task();
        return;
    }
    // std::function needs a copyable callable and a promise cannot be copied, so the lambda shares
    // it.
    auto done = std::make_shared<std::promise<void>>();
    auto result = done->get_future();
    post([task, done] {
        try {
            task();
            done->set_value();
        } catch (...) {
            done->set_exception(std::current_exception());
        }
    });
    result.get();
}

void ThreadUiDispatcher::loop() {
    for (;;) {
        std::function<void()> task;
        {
            std::unique_lock lock(mutex_);
            wake_.wait(lock, [this] { return stopping_ || !tasks_.empty(); });
            // Tested before the queue, so stopping wins over waiting tasks.
            if (stopping_) return;
            task = std::move(tasks_.front());
            tasks_.pop_front();
        }
        task();
    }
}

void QueuedUiDispatcher::post(std::function<void()> task) {
    std::lock_guard lock(mutex_);
    tasks_.push_back(std::move(task));
}

std::size_t QueuedUiDispatcher::runPending() {
    std::deque<std::function<void()>> batch;
    {
        std::lock_guard lock(mutex_);
        // Tasks posted by this batch land in the emptied queue and wait for the next call.
        batch.swap(tasks_);
    }
    for (auto& task : batch) task();
    return batch.size();
}

std::size_t QueuedUiDispatcher::pending() const {
    std::lock_guard lock(mutex_);
    return tasks_.size();
}

}  // namespace kalorvis::testing_support
