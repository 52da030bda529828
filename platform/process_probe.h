#pragma once

#include <cstdint>

namespace kalorvis {

// This process's id, as other programs see it.
std::int64_t ownProcessId();
// Whether a process of that id runs on this machine (one of another user
// counts: it runs, only we may not signal it). The archive's write-ahead log
// needs every program that opens it on one machine, so an id it keeps is
// one of this machine's.
bool processRuns(std::int64_t pid);

}  // namespace kalorvis
