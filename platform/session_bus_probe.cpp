/*
 * Parses a D-Bus address for a Unix socket, connects without blocking, sends an authentication
 * greeting and waits for the first byte back. One deadline covers connecting, sending and reading,
 * so slow steps share a single time allowance instead of each getting its own. The caller at the
 * end reads the address from the environment and replaces it only when the probe ends in silence.
 */
#include "platform/session_bus_probe.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/error_log.h"

namespace kalorvis {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// A value of the address, "%XX" escapes undone.
std::string unescaped(std::string_view value) {
    std::string out;
    for (std::size_t i = 0; i < value.size(); ++i) {
        // Both digits must exist and be hexadecimal; otherwise the percent sign is copied as it
        // stands. "%2F" gives 2 * 16 + 15 = 47, a slash.
        if (value[i] == '%' && i + 2 < value.size() && hexDigit(value[i + 1]) >= 0 &&
            hexDigit(value[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(value[i + 1]) * 16 + hexDigit(value[i + 2]));
            i += 2;
        } else {
            out += value[i];
        }
    }
    return out;
}

struct UnixSocket {
    std::string name;
    bool abstract = false;
};

// The first "unix:" entry with a path or an abstract name.
std::optional<UnixSocket> unixSocketOf(std::string_view address) {
    while (!address.empty()) {
        const auto end = address.find(';');
        const std::string_view entry = address.substr(0, end);
        // Cut the entry off before looking at it, so that every continue below still moves on and
        // the loop ends.
        address = end == std::string_view::npos ? std::string_view() : address.substr(end + 1);
        if (entry.substr(0, 5) != "unix:") continue;
        std::string_view keys = entry.substr(5);
        while (!keys.empty()) {
            const auto comma = keys.find(',');
            const std::string_view pair = keys.substr(0, comma);
            keys = comma == std::string_view::npos ? std::string_view() : keys.substr(comma + 1);
            const auto equals = pair.find('=');
            if (equals == std::string_view::npos) continue;
            const std::string_view key = pair.substr(0, equals);
            // Unescape only after splitting: "%2c" inside a value becomes a comma that belongs to
            // the name and must not act as a separator.
            const std::string value = unescaped(pair.substr(equals + 1));
            if (key == "path") return UnixSocket{value, false};
            if (key == "abstract") return UnixSocket{value, true};
        }
    }
    return std::nullopt;
}

// Owns the socket, so each early return in the probe closes it. Copying is deleted because two
// owners would close the same number twice.
class Descriptor {
  public:
    explicit Descriptor(int fd) : fd_(fd) {}
    ~Descriptor() {
        if (fd_ >= 0) ::close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

  private:
    int fd_;
};

// Waits for events on fd until the deadline; false when the time ran out.
bool waitFor(int fd, short events, std::chrono::steady_clock::time_point deadline) {
    for (;;) {
        // Rounded up, so a remaining 0.3 ms waits 1 ms instead of counting as expired. It is
        // recomputed each round, so an interrupted poll does not extend the deadline.
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return false;
        pollfd p{fd, events, 0};
        const int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return true;  // the next call says what
    }
}

}  // namespace

SessionBusAnswer probeSessionBus(const std::string& address, std::chrono::milliseconds timeout) {
    if (address.empty()) return SessionBusAnswer::Absent;
    const std::optional<UnixSocket> socketName = unixSocketOf(address);
    if (!socketName) return SessionBusAnswer::Answered;  // not ours to try
    sockaddr_un where{};
    where.sun_family = AF_UNIX;
    // An abstract name starts after a leading zero byte, which the zeroed structure already
    // supplies.
    const std::size_t offset = socketName->abstract ? 1 : 0;
    if (socketName->name.size() + offset >= sizeof where.sun_path) return SessionBusAnswer::Absent;
    std::memcpy(where.sun_path + offset, socketName->name.data(), socketName->name.size());
    // The length marks where an abstract name ends, so no terminator is counted; a path includes
    // its closing zero byte.
    const auto length =
        static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + offset + socketName->name.size() +
                               (socketName->abstract ? 0 : 1));

    const auto deadline = std::chrono::steady_clock::now() + timeout;
    Descriptor fd(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0));
    if (fd.get() < 0) return SessionBusAnswer::Answered;  // cannot tell: Qt tries
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&where), length) != 0) {
        if (errno != EINPROGRESS && errno != EAGAIN) return SessionBusAnswer::Absent;
        if (!waitFor(fd.get(), POLLOUT, deadline)) return SessionBusAnswer::Silent;
        // Being writable only means the attempt has finished; SO_ERROR tells whether it succeeded.
        int error = 0;
        socklen_t size = sizeof error;
        ::getsockopt(fd.get(), SOL_SOCKET, SO_ERROR, &error, &size);
        if (error != 0) return SessionBusAnswer::Absent;
    }
    // The greeting: a NUL byte, then an authentication as this user.
    char uid[32];
    // The user id travels as the hexadecimal codes of its decimal digits: 1000 becomes "31303030".
    std::snprintf(uid, sizeof uid, "%u", static_cast<unsigned>(::getuid()));
    // Built by count, because a string literal starting with a zero byte would be taken as empty.
    std::string greeting(1, '\0');
    greeting += "AUTH EXTERNAL ";
    for (const char* c = uid; *c; ++c) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02x", static_cast<unsigned char>(*c));
        greeting += hex;
    }
    greeting += "\r\n";
    std::size_t sent = 0;
    while (sent < greeting.size()) {
        // A send may take only part of the greeting, so the loop resumes at the unsent rest.
        // MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE that would
        // end the process.
        const ssize_t n =
            ::send(fd.get(), greeting.data() + sent, greeting.size() - sent, MSG_NOSIGNAL);
        if (n > 0) {
            sent += static_cast<std::size_t>(n);
        } else if (n < 0 && (errno == EAGAIN || errno == EINTR)) {
            if (!waitFor(fd.get(), POLLOUT, deadline)) return SessionBusAnswer::Silent;
        } else {
            return SessionBusAnswer::Absent;  // it hung up
        }
    }
    for (;;) {
        if (!waitFor(fd.get(), POLLIN, deadline)) return SessionBusAnswer::Silent;
        char reply[256];
        const ssize_t n = ::recv(fd.get(), reply, sizeof reply, 0);
        if (n > 0) return SessionBusAnswer::Answered;  // "OK ..." or "REJECTED ...": alive
        if (n == 0) return SessionBusAnswer::Absent;   // closed without a word
        // A wake-up without data goes back to waiting under the same deadline.
        if (errno != EAGAIN && errno != EINTR) return SessionBusAnswer::Absent;
    }
}

SessionBusAnswer setAsideASilentSessionBus(std::chrono::milliseconds timeout) {
    const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
    // An unset variable becomes an empty address, which the probe reports as Absent. The copy also
    // keeps the text independent of the environment, which setenv changes below.
    const std::string shown = address ? address : "";
    const SessionBusAnswer answer = probeSessionBus(shown, timeout);
    if (answer == SessionBusAnswer::Silent) {
        logError("szyna sesji D-Bus (" + shown +
                 ") nie odpowiada; program działa bez niej: bez powiadomień, ikony w zasobniku "
                 "przez D-Bus i mostu dostępności (chyba że ustawiono AT_SPI_BUS_ADDRESS)");
        ::setenv("DBUS_SESSION_BUS_ADDRESS", kDisabledBusAddress, 1);
    }
    return answer;
}

}  // namespace kalorvis
