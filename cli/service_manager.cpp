#include "cli/service_manager.h"

#include <systemd/sd-daemon.h>

namespace kalorvis {

void tellServiceManager(const std::string& state) {
    // Its outcome changes nothing: without systemd nobody listens.
    sd_notify(0, state.c_str());
}

std::optional<std::uint64_t> serviceWatchdogMicroseconds() {
    std::uint64_t usec = 0;
    if (sd_watchdog_enabled(0, &usec) > 0 && usec > 0) return usec;
    return std::nullopt;
}

}  // namespace kalorvis
