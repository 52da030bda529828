#pragma once

// A file whose opening blocks, for file dialog tests: for root, /proc/kmsg
// blocks on reading; here another process holds a write lease on a file, so
// that any other open of it waits until the lease is given up. A watchdog
// gives the lease up after a while, so that a dialog that does open the file
// makes the test fail, not hang.

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QByteArray>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace kalorvis::widget_testing {

// Another process that holds a write lease on a file: until it lets go, any
// other open of the file waits (up to the system's lease-break time).
class LeaseHolder {
  public:
    explicit LeaseHolder(const QByteArray& path) {
        int ready[2], stay[2];
        if (::pipe(ready) != 0) return;
        if (::pipe(stay) != 0) {
            ::close(ready[0]);
            ::close(ready[1]);
            return;
        }
        pid_ = ::fork();
        if (pid_ == 0) {
            // Only async-signal-safe calls here. The lease's break notice is
            // ignored, so the lease holds until the parent lets it go.
            ::close(ready[0]);
            ::close(stay[1]);
            struct sigaction ignore {};
            ignore.sa_handler = SIG_IGN;
            ::sigaction(SIGIO, &ignore, nullptr);
            const int fd = ::open(path.constData(), O_RDWR);
            const char ok = fd >= 0 && ::fcntl(fd, F_SETLEASE, F_WRLCK) == 0 ? '1' : '0';
            if (::write(ready[1], &ok, 1) != 1) ::_exit(1);
            char byte;
            while (::read(stay[0], &byte, 1) < 0) {
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        ::close(stay[0]);
        stay_ = stay[1];
        char ok = '0';
        holding_ = pid_ > 0 && ::read(ready[0], &ok, 1) == 1 && ok == '1';
        ::close(ready[0]);
    }
    ~LeaseHolder() { release(); }
    bool holding() const { return holding_; }
    // Ends the holder; an open waiting for the lease then goes on.
    void release() {
        std::lock_guard lock(mutex_);
        if (stay_ >= 0) ::close(stay_);
        stay_ = -1;
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }

  private:
    std::mutex mutex_;
    pid_t pid_ = -1;
    int stay_ = -1;
    bool holding_ = false;
};

// Gives the lease up after a deadline unless stopped first.
class Watchdog {
  public:
    Watchdog(LeaseHolder& holder, std::chrono::seconds deadline)
        : thread_([this, &holder, deadline] {
              std::unique_lock lock(mutex_);
              if (!stop_.wait_for(lock, deadline, [this] { return stopped_; })) {
                  fired_ = true;
                  holder.release();
              }
          }) {}
    ~Watchdog() { stop(); }
    void stop() {
        {
            std::lock_guard lock(mutex_);
            stopped_ = true;
        }
        stop_.notify_all();
        if (thread_.joinable()) thread_.join();
    }
    bool fired() const { return fired_; }

  private:
    std::mutex mutex_;
    std::condition_variable stop_;
    bool stopped_ = false;
    std::atomic<bool> fired_{false};
    std::thread thread_;
};

}  // namespace kalorvis::widget_testing
