#pragma once

#include <chrono>
#include <string>

namespace kalorvis {

// Whether the session bus answers at all, asked before the application
// object exists: Qt's accessibility bridge, its tray and its theme call the
// bus while the program starts, each waiting up to 25 s for an answer, so a
// bus that accepts connections and never answers would hold the start-up
// for minutes.
enum class SessionBusAnswer {
    Answered,  // it answered the greeting (or the address is one not tried here)
    Absent,    // no address, or nothing listens there: Qt fails at once by itself
    Silent,    // it accepted the connection and said nothing within the time
};

// Connects to the first unix-socket address of DBUS_SESSION_BUS_ADDRESS's
// form ("unix:path=...", "unix:abstract=...") and sends the
// authentication's greeting; any answer counts. Waits at most timeout.
SessionBusAnswer probeSessionBus(const std::string& address, std::chrono::milliseconds timeout);

inline constexpr std::chrono::milliseconds kSessionBusProbeTimeout{1000};
// What a bus that never answers is replaced by: libdbus's address that
// connects to nothing, so every call fails at once.
inline constexpr const char* kDisabledBusAddress = "disabled:";

// Before the application object: a silent session bus is set aside (the
// process's DBUS_SESSION_BUS_ADDRESS becomes kDisabledBusAddress) and one
// line says so on stderr. A bus that answers is left alone, and with it the
// accessibility bridge; AT_SPI_BUS_ADDRESS, where set, is never touched, so
// a screen reader's own bus keeps working either way. Returns what the bus did.
SessionBusAnswer setAsideASilentSessionBus(
    std::chrono::milliseconds timeout = kSessionBusProbeTimeout);

}  // namespace kalorvis
