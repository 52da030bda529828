#include "platform/process_probe.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>

namespace kalorvis {

std::int64_t ownProcessId() {
    return ::getpid();
}

bool processRuns(std::int64_t pid) {
    // 0 and negative ids name process groups for kill(): never a process.
    if (pid <= 0 || pid != static_cast<pid_t>(pid)) return false;
    if (::kill(static_cast<pid_t>(pid), 0) == 0) return true;
    return errno == EPERM;
}

}  // namespace kalorvis
