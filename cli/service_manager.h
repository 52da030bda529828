#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kalorvis {

// What a service tells systemd (sd_notify): "READY=1", "RELOADING=1",
// "STOPPING=1", "WATCHDOG=1", "STATUS=...". Nothing happens outside systemd
// (no NOTIFY_SOCKET).
void tellServiceManager(const std::string& state);

// Microseconds of the watchdog systemd keeps on this process (WatchdogSec=),
// none when it keeps none.
std::optional<std::uint64_t> serviceWatchdogMicroseconds();

}  // namespace kalorvis
