#include "tools/recorder_emulator.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sched.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <system_error>

namespace kalorvis::emu {

namespace {

using SteadyClock = std::chrono::steady_clock;

// One byte on a 4800-baud 8N1 line: ten bit times.
constexpr auto kByteTime = std::chrono::microseconds(2083);

// A recorder answers in its own time, whatever else the computer runs; a
// program waits 30 ms for its acknowledgement. Where the system allows it
// (root, or CAP_SYS_NICE), the emulator's thread takes the lowest real-time
// priority, so that other busy processes (a loaded test machine) cannot keep
// it from answering in time; elsewhere it runs as any thread. It sleeps in
// ppoll between bytes, so it never holds a core.
void answerInRealTime() {
    sched_param priority{};
    priority.sched_priority = sched_get_priority_min(SCHED_FIFO);
    (void)pthread_setschedparam(pthread_self(), SCHED_FIFO, &priority);
}

// Reads errno itself, so it must directly follow the failed call. Where closeTerminal comes first,
// the callers save errno and throw on their own.
[[noreturn]] void failWithErrno(const char* what) {
    throw std::system_error(errno, std::generic_category(), what);
}

// A reply waiting to go out.
struct Outgoing {
    // Looked at only for the front of the queue: a reply that is due early still waits behind a
    // later one, so replies never mix.
    SteadyClock::time_point due;
    std::vector<std::uint8_t> bytes;
    // Bytes already written; a partial or paced write goes on from here.
    std::size_t sent = 0;
    bool hangUpAfter = false;
};

}  // namespace

// Each failure closes what was opened so far by hand, because the destructor does not run when a
// constructor throws.
RecorderEmulator::RecorderEmulator(EmulatorOptions options)
    : model_(options), paced_(options.paced), temperature_(options.temperatureTenths) {
    master_ = ::posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (master_ < 0) failWithErrno("posix_openpt");
    char name[128];
    if (::grantpt(master_) != 0 || ::unlockpt(master_) != 0 ||
        ::ptsname_r(master_, name, sizeof name) != 0) {
        const int error = errno;
        closeTerminal();
        throw std::system_error(error, std::generic_category(), "pseudo-terminal set-up");
    }
    slavePath_ = name;
    // Holding the slave open keeps the master from seeing a hang-up before
    // (and between) the program's openings; raw mode keeps the terminal from
    // echoing or translating the recorder's bytes.
    slaveHold_ = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    termios tio{};
    if (slaveHold_ < 0 || ::tcgetattr(slaveHold_, &tio) != 0) {
        const int error = errno;
        closeTerminal();
        throw std::system_error(error, std::generic_category(), "pseudo-terminal slave");
    }
    ::cfmakeraw(&tio);
    ::cfsetispeed(&tio, B4800);
    ::cfsetospeed(&tio, B4800);
    ::tcsetattr(slaveHold_, TCSANOW, &tio);
    ::fcntl(master_, F_SETFL, ::fcntl(master_, F_GETFL) | O_NONBLOCK);

    // Non-blocking at both ends: run can read until the pipe is empty, and stop cannot hang on a
    // full one.
    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) {
        const int error = errno;
        closeTerminal();
        throw std::system_error(error, std::generic_category(), "pipe");
    }
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];
}

RecorderEmulator::~RecorderEmulator() {
    stop();
    closeTerminal();
    if (wakeRead_ >= 0) ::close(wakeRead_);
    if (wakeWrite_ >= 0) ::close(wakeWrite_);
}

void RecorderEmulator::start() {
    // A thread that ended by itself after a hang-up is still joinable, so start does nothing until
    // stop has joined it, and after that the closed master_ prevents a new run.
    if (thread_.joinable() || master_ < 0) return;
    stopping_ = false;
    thread_ = std::thread([this] { run(); });
}

void RecorderEmulator::stop() {
    // Set before the byte is written, so the thread woken by it finds the flag. Without the byte,
    // ppoll could sleep on for up to 200 ms. A second call finds no thread to join.
    stopping_ = true;
    if (wakeWrite_ >= 0) {
        const std::uint8_t byte = 1;
        [[maybe_unused]] const auto ignored = ::write(wakeWrite_, &byte, 1);
    }
    if (thread_.joinable()) thread_.join();
}

// The -1 marks keep the destructor from closing the descriptors again after a hang-up in run.
void RecorderEmulator::closeTerminal() {
    if (slaveHold_ >= 0) ::close(slaveHold_);
    if (master_ >= 0) ::close(master_);
    slaveHold_ = -1;
    master_ = -1;
}

// The counters are loaded one after another, so together they need not show a single moment.
EmulatorCounters RecorderEmulator::counters() const {
    EmulatorCounters c;
    c.greetings = greetings_.load();
    c.measures = measures_.load();
    c.downloads = downloads_.load();
    c.unknown = unknown_.load();
    c.bytesSent = bytesSent_.load();
    c.garbageBursts = garbageBursts_.load();
    c.samplesLogged = samplesLogged_.load();
    c.hungUp = hungUp_.load();
    return c;
}

// Tests the condition before the deadline, so even a zero timeout gets one look.
bool RecorderEmulator::waitFor(const std::function<bool(const EmulatorCounters&)>& condition,
                               std::chrono::milliseconds timeout) const {
    const auto end = SteadyClock::now() + timeout;
    while (!condition(counters())) {
        if (SteadyClock::now() >= end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void RecorderEmulator::run() {
    answerInRealTime();
    std::deque<Outgoing> out;
    auto nextByte = SteadyClock::now();
    auto nextGarbage = SteadyClock::now() + model_.unaskedEvery();
    const auto clockStart = SteadyClock::now();
    const bool logsLive = model_.behaviour().live.on;

    auto answer = [&](std::uint8_t command, SteadyClock::time_point now) {
        model_.setTemperatureTenths(temperature_.load());
        // A log sent now holds every sample that has fallen due by now.
        if (logsLive) {
            samplesLogged_ += model_.runClock(
                std::chrono::duration_cast<std::chrono::milliseconds>(now - clockStart));
        }
        const Answer a = model_.answer(command);
        switch (a.reply) {
            case Reply::Ack:
                ++greetings_;
                break;
            case Reply::Temperature:
                ++measures_;
                break;
            case Reply::Log:
                ++downloads_;
                break;
            case Reply::Unknown:
                ++unknown_;
                break;
        }
        for (std::size_t i = 0; i < a.pieces.size(); ++i) {
            const bool last = i + 1 == a.pieces.size();
            out.push_back({now + a.pieces[i].after, a.pieces[i].bytes, 0, last && a.hangUpAfter});
        }
    };

    while (!stopping_) {
        auto now = SteadyClock::now();
        if (logsLive) {
            samplesLogged_ += model_.runClock(
                std::chrono::duration_cast<std::chrono::milliseconds>(now - clockStart));
        }
        if (model_.sendsUnasked() && now >= nextGarbage) {
            out.push_back({now, model_.unaskedBurst(garbageBursts_.load()), 0, false});
            ++garbageBursts_;
            nextGarbage = now + model_.unaskedEvery();
        }

        // Send what is due, one byte per byte time when paced.
        auto wakeAt = now + std::chrono::milliseconds(200);
        if (model_.sendsUnasked()) wakeAt = std::min(wakeAt, nextGarbage);
        if (logsLive) wakeAt = std::min(wakeAt, clockStart + model_.nextSampleDue());
        bool waitWritable = false;
        while (!out.empty()) {
            Outgoing& o = out.front();
            if (o.due > now) {
                wakeAt = std::min(wakeAt, o.due);
                break;
            }
            if (paced_ && nextByte > now) {
                wakeAt = std::min(wakeAt, nextByte);
                break;
            }
            const std::size_t want = paced_ ? 1 : o.bytes.size() - o.sent;
            const ssize_t n = want == 0 ? 0 : ::write(master_, o.bytes.data() + o.sent, want);
            if (n < 0) {
                if (errno == EINTR) continue;
                waitWritable = true;  // the terminal is full: nobody reads it
                break;
            }
            o.sent += static_cast<std::size_t>(n);
            bytesSent_ += static_cast<std::uint64_t>(n);
            if (paced_) nextByte = std::max(nextByte, now) + kByteTime;
            if (o.sent < o.bytes.size()) continue;
            if (o.hangUpAfter) {
                // Let the other side take the half transfer in (the held
                // slave shows what it has not read yet; bytes need a moment
                // to get there), then take the line away as a pulled cable
                // would.
                const auto earliest = SteadyClock::now() + std::chrono::milliseconds(50);
                const auto giveUp = SteadyClock::now() + std::chrono::seconds(2);
                for (;;) {
                    int unread = 0;
                    const auto t = SteadyClock::now();
                    if (stopping_ || t >= giveUp) break;
                    if (t >= earliest &&
                        (::ioctl(slaveHold_, FIONREAD, &unread) != 0 || unread == 0)) {
                        break;
                    }
                    std::this_thread::sleep_for(std::chrono::milliseconds(2));
                }
                closeTerminal();
                hungUp_ = true;
                finished_ = true;
                return;
            }
            out.pop_front();
        }

        pollfd fds[2] = {{wakeRead_, POLLIN, 0},
                         {master_, static_cast<short>(POLLIN | (waitWritable ? POLLOUT : 0)), 0}};
        const auto wait = std::max(SteadyClock::duration::zero(), wakeAt - SteadyClock::now());
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
        const timespec timeout{static_cast<time_t>(ns / 1'000'000'000),
                               static_cast<long>(ns % 1'000'000'000)};
        if (::ppoll(fds, 2, &timeout, nullptr) < 0) continue;
        if (fds[0].revents != 0) {
            std::uint8_t drain[16];
            while (::read(wakeRead_, drain, sizeof drain) > 0) {
            }
        }
        if ((fds[1].revents & POLLIN) != 0) {
            std::uint8_t commands[256];
            const ssize_t n = ::read(master_, commands, sizeof commands);
            now = SteadyClock::now();
            for (ssize_t i = 0; i < n; ++i) answer(commands[i], now);
        } else if ((fds[1].revents & (POLLHUP | POLLERR)) != 0) {
            // Not expected while the slave is held open; avoid spinning.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
}

}  // namespace kalorvis::emu
