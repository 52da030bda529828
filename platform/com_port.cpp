#include "platform/com_port.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <deque>
#include <mutex>
#include <system_error>

#include "platform/com_error.h"

namespace kalorvis {

namespace {

// A write gets 100 ms per byte plus one second before it counts as failed.
constexpr std::int64_t kWriteMsPerByte = 100;
constexpr std::int64_t kWriteMsConstant = 1000;

std::int64_t steadyMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

void closeQuietly(int& fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

// Sets the fixed line settings: 4800 baud, 8 data bits, no parity, one stop
// bit, raw bytes (no echo, no translation, NUL and break delivered as data),
// no hardware or software flow control, and reads that never wait.
bool applyLineSettings(int fd) {
    termios tio{};
    if (::tcgetattr(fd, &tio) != 0) return false;
    ::cfmakeraw(&tio);
    tio.c_iflag &= static_cast<tcflag_t>(~(IXON | IXOFF | IXANY | INPCK | PARMRK | IGNPAR));
    tio.c_cflag &= static_cast<tcflag_t>(~(CSIZE | PARENB | CSTOPB | CRTSCTS | HUPCL));
    tio.c_cflag |= CS8 | CREAD | CLOCAL;
    tio.c_cc[VMIN] = 0;
    tio.c_cc[VTIME] = 0;
    if (::cfsetispeed(&tio, B4800) != 0 || ::cfsetospeed(&tio, B4800) != 0) return false;
    return ::tcsetattr(fd, TCSANOW, &tio) == 0;
}

// The settings a terminal had before this program changed them, to be put
// back when it lets the terminal go, as serial programs do: a terminal left
// at 4800 baud, raw and exclusive is of no use to the next program.
struct SavedSettings {
    termios tio{};
    bool saved = false;

    void take(int fd) { saved = ::tcgetattr(fd, &tio) == 0; }
    // Best effort: a vanished device takes no settings any more.
    void putBack(int fd) const {
        if (fd < 0) return;
        ::ioctl(fd, TIOCNXCL);
        if (saved) ::tcsetattr(fd, TCSANOW, &tio);
    }
};

// Whether fd is the terminal this program was started from (its controlling
// terminal): the kernel tells a terminal's session only to its own members.
bool isControllingTerminal(int fd) {
    return ::tcgetsid(fd) >= 0;
}

// Holds DTR and RTS off. A line without modem control (a pseudo-terminal,
// some adapters) refuses the request; that is no error for this program.
bool holdModemLinesOff(int fd) {
    int bits = TIOCM_DTR | TIOCM_RTS;
    if (::ioctl(fd, TIOCMBIC, &bits) == 0) return true;
    return errno == ENOTTY || errno == EINVAL;
}

}  // namespace

struct ComPort::Session {
    // The device. Used by the user-interface thread and, while it runs, by
    // the monitor; closed by the user-interface thread only.
    int fd = -1;
    int wakeRead = -1;
    // The device's settings before the opening; put back before it is closed.
    SavedSettings original;

    mutable std::mutex mutex;
    std::condition_variable changed;
    bool closed = false;
    // Bytes the application can read.
    std::deque<std::uint8_t> queue;
    // Bytes read from the device but held back behind an event character
    // whose handler has not returned yet.
    std::deque<std::uint8_t> held;
    // errno of the failure that took the device away; 0 while it is there.
    int lineError = 0;
    bool handOverDone = true;
    std::function<void()> handler;

    // The device's failure, under the lock; 0 while it is there.
    int error() const {
        std::lock_guard lock(mutex);
        return lineError;
    }
    void markLost(int error) {
        std::lock_guard lock(mutex);
        if (lineError == 0) lineError = error;
    }
};

ComPort::ComPort(std::string portName, UiDispatcher& dispatcher)
    : portName_(std::move(portName)), dispatcher_(dispatcher) {}

ComPort::~ComPort() {
    close();
}

std::string ComPort::devicePathFor(const std::string& portName) {
    if (portName.size() > 3 && portName.compare(0, 3, "COM") == 0 &&
        std::all_of(portName.begin() + 3, portName.end(),
                    [](char c) { return c >= '0' && c <= '9'; })) {
        const std::string variable = "KALORVIS_" + portName;
        if (const char* override = std::getenv(variable.c_str()); override && *override) {
            return override;
        }
        const int number = std::atoi(portName.c_str() + 3);
        if (number >= 1) return "/dev/ttyS" + std::to_string(number - 1);
    }
    return portName;
}

void ComPort::setPortName(std::string portName) {
    portName_ = std::move(portName);
}

bool ComPort::connected() const {
    return session_ != nullptr;
}

bool ComPort::failed() const {
    return session_ && session_->error() != 0;
}

void ComPort::open() {
    if (session_) return;
    const std::string path = devicePathFor(portName_);

    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) throw ComError(com_message::kOpen, errno, path);
    // The user's own terminal ("kalorvis /dev/tty") is no recorder: taking
    // it would write to the screen and leave the shell unusable.
    if (isControllingTerminal(fd)) {
        closeQuietly(fd);
        throw ComError(com_message::kOpen, ENOTTY, path, ComError::Cause::kControllingTerminal);
    }
    // Exclusive use: TIOCEXCL keeps other programs out (root is let through
    // by the kernel), the lock keeps out a second opening by this program
    // even when it runs as root. A refused opening touches nothing: the
    // device may be another line's.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::ioctl(fd, TIOCEXCL) != 0) {
        const int error = errno;
        closeQuietly(fd);
        throw ComError(com_message::kOpen, error, path);
    }
    SavedSettings original;
    original.take(fd);
    // Any failure below puts the settings back and closes the device again
    // before it throws.
    auto fail = [&fd, &path, &original](const char* message, int error) {
        original.putBack(fd);
        closeQuietly(fd);
        return ComError(message, error, path);
    };
    if (!applyLineSettings(fd) || !holdModemLinesOff(fd)) {
        throw fail(com_message::kSetCommState, errno);
    }
    // Nothing that arrived before the opening belongs to this session.
    ::tcflush(fd, TCIOFLUSH);

    int wake[2];
    if (::pipe2(wake, O_CLOEXEC | O_NONBLOCK) != 0) throw fail(com_message::kSetupComm, errno);
    wakeRead_ = wake[0];
    wakeWrite_ = wake[1];

    auto session = std::make_shared<Session>();
    session->fd = fd;
    session->original = original;
    session->wakeRead = wakeRead_;
    session->handler = handler_;
    try {
        monitorThread_ = std::thread([this, session] { monitor(session); });
    } catch (const std::system_error& e) {
        closeWakePipe();
        throw fail(com_message::kOpen, e.code().value());
    }
    session_ = std::move(session);
}

void ComPort::close() {
    if (!session_) return;
    {
        std::lock_guard lock(session_->mutex);
        session_->closed = true;
    }
    // Ends a wait for a hand-over as well as a wait for bytes.
    session_->changed.notify_all();
    wakeMonitor();
    if (monitorThread_.joinable()) monitorThread_.join();
    // The monitor has ended: the device is the user-interface thread's alone.
    int& fd = session_->fd;
    // Unsent output would make close() wait for it on a real port.
    if (fd >= 0) ::tcflush(fd, TCIOFLUSH);
    session_->original.putBack(fd);
    closeQuietly(fd);
    session_.reset();
    closeWakePipe();
}

void ComPort::closeWakePipe() {
    closeQuietly(wakeRead_);
    closeQuietly(wakeWrite_);
}

void ComPort::wakeMonitor() const {
    if (wakeWrite_ < 0) return;
    const std::uint8_t byte = 1;
    // A full pipe already holds a wake-up; nothing is lost by a failed write.
    [[maybe_unused]] const auto ignored = ::write(wakeWrite_, &byte, 1);
}

std::size_t ComPort::write(const std::uint8_t* data, std::size_t count) {
    if (!session_) throw ComError(com_message::kWrite, EBADF);
    if (const int error = session_->error()) throw ComError(com_message::kWrite, error);
    const int fd = session_->fd;
    const std::int64_t deadline =
        steadyMs() + kWriteMsConstant + kWriteMsPerByte * static_cast<std::int64_t>(count);
    std::size_t written = 0;
    while (written < count) {
        const ssize_t n = ::write(fd, data + written, count - written);
        if (n > 0) {
            written += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) {
            // The device refuses data: it has gone, whether or not the
            // monitor has seen it yet.
            const int error = errno;
            session_->markLost(error);
            throw ComError(com_message::kWrite, error);
        }
        const std::int64_t left = deadline - steadyMs();
        // The program ignores the count, so a write that could not finish in
        // time is reported as a failure rather than as a short success. The
        // device is still there: the line stays usable.
        if (left <= 0) throw ComError(com_message::kWrite, ETIMEDOUT);
        pollfd p{fd, POLLOUT, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(std::min<std::int64_t>(left, 100)));
        if (ready > 0 && (p.revents & (POLLERR | POLLNVAL)) != 0) {
            session_->markLost(EIO);
            throw ComError(com_message::kWrite, EIO);
        }
    }
    return written;
}

std::size_t ComPort::read(std::uint8_t* buffer, std::size_t count) {
    if (!session_) throw ComError(com_message::kRead, EBADF);
    bool wasFull = false;
    std::size_t delivered = 0;
    {
        std::lock_guard lock(session_->mutex);
        // Bytes that arrived before the device went away are still handed
        // out; the failure shows once nothing is left to deliver.
        if (session_->queue.empty() && session_->lineError != 0) {
            throw ComError(com_message::kRead, session_->lineError);
        }
        wasFull = session_->queue.size() + session_->held.size() >= kInputQueueLimit;
        delivered = std::min(count, session_->queue.size());
        std::copy_n(session_->queue.begin(), delivered, buffer);
        session_->queue.erase(session_->queue.begin(),
                              session_->queue.begin() + static_cast<std::ptrdiff_t>(delivered));
    }
    if (wasFull && delivered > 0) wakeMonitor();
    return delivered;
}

void ComPort::clear(bool input, bool output) {
    if (!session_) throw ComError(com_message::kPurge, EBADF);
    int error = 0;
    {
        std::lock_guard lock(session_->mutex);
        // The program's own queue goes first, so a refused clearing leaves
        // no bytes behind for the next request to meet again.
        if (input) {
            session_->queue.clear();
            session_->held.clear();
        }
        error = session_->lineError;
    }
    // The monitor may have stopped reading because the queue was full.
    if (input) wakeMonitor();
    if (error != 0) throw ComError(com_message::kPurge, error);
    const int which = input && output ? TCIOFLUSH : input ? TCIFLUSH : output ? TCOFLUSH : -1;
    if (which >= 0 && ::tcflush(session_->fd, which) != 0) {
        error = errno;
        session_->markLost(error);
        throw ComError(com_message::kPurge, error);
    }
}

std::size_t ComPort::inputCount() const {
    if (!session_) return 0;
    std::lock_guard lock(session_->mutex);
    return session_->queue.size();
}

void ComPort::setRxFlagHandler(std::function<void()> handler) {
    handler_ = std::move(handler);
    if (session_) {
        std::lock_guard lock(session_->mutex);
        session_->handler = handler_;
    }
}

void ComPort::handOver(const std::shared_ptr<Session>& session) {
    dispatcher_.post([session] {
        std::function<void()> handler;
        {
            std::lock_guard lock(session->mutex);
            if (session->closed) return;
            handler = session->handler;
        }
        // Releases the monitor even when the handler throws.
        struct Done {
            Session& s;
            ~Done() {
                {
                    std::lock_guard lock(s.mutex);
                    s.handOverDone = true;
                }
                s.changed.notify_all();
            }
        } done{*session};
        if (handler) handler();
    });
}

void ComPort::lose(const std::shared_ptr<Session>& session, int error) {
    {
        // Keep what arrived: it is still delivered before the failure shows.
        std::lock_guard lock(session->mutex);
        session->queue.insert(session->queue.end(), session->held.begin(), session->held.end());
        session->held.clear();
        if (session->lineError == 0) session->lineError = error;
    }
    // Let go of the device at once rather than at the program's next request:
    // a USB adapter keeps its name (ttyUSB0) while a descriptor of the old one
    // is open, so a re-plugged one would come back under another name. The
    // monitor no longer uses the descriptor; closing it belongs to the
    // user-interface thread, which shares it.
    dispatcher_.post([session] {
        std::lock_guard lock(session->mutex);
        if (session->closed) return;  // close() takes care of it
        session->original.putBack(session->fd);
        closeQuietly(session->fd);
    });
}

void ComPort::monitor(std::shared_ptr<Session> session) {
    std::uint8_t chunk[512];
    for (;;) {
        std::size_t room = 0;
        {
            std::unique_lock lock(session->mutex);
            // Release held bytes up to and including each event character,
            // one hand-over at a time.
            while (!session->closed && !session->held.empty()) {
                const auto end = std::find(session->held.begin(), session->held.end(), kEventChar);
                const bool event = end != session->held.end();
                const auto stop = event ? end + 1 : end;
                session->queue.insert(session->queue.end(), session->held.begin(), stop);
                session->held.erase(session->held.begin(), stop);
                if (!event || !session->handler) continue;
                session->handOverDone = false;
                lock.unlock();
                handOver(session);
                lock.lock();
                session->changed.wait(lock,
                                      [&] { return session->handOverDone || session->closed; });
            }
            if (session->closed) return;
            const std::size_t used = session->queue.size() + session->held.size();
            room = used < kInputQueueLimit ? kInputQueueLimit - used : 0;
        }

        pollfd fds[2] = {{session->wakeRead, POLLIN, 0},
                         {session->fd, static_cast<short>(room > 0 ? POLLIN : 0), 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            lose(session, errno);
            return;
        }
        if (fds[0].revents != 0) {
            std::uint8_t drain[64];
            while (::read(session->wakeRead, drain, sizeof drain) > 0) {
            }
        }
        int lost = 0;
        if ((fds[1].revents & POLLIN) != 0) {
            const ssize_t n = ::read(session->fd, chunk, std::min(room, sizeof chunk));
            if (n > 0) {
                std::lock_guard lock(session->mutex);
                session->held.insert(session->held.end(), chunk, chunk + n);
            } else if (n == 0) {
                lost = EIO;  // a hung-up terminal reads as end of file
            } else if (errno != EAGAIN && errno != EINTR) {
                lost = errno;
            }
        } else if ((fds[1].revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
            lost = EIO;
        }
        if (lost != 0) {
            // The device is gone (adapter pulled, other end of a
            // pseudo-terminal closed). The next operation that needs the
            // device reports the failure.
            lose(session, lost);
            return;
        }
    }
}

}  // namespace kalorvis
