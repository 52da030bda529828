#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "archive/archive_types.h"

namespace kalorvis {

// Whether a process of that id runs (platform/process_probe.h's processRuns;
// tests give their own).
using ProcessProbe = std::function<bool(std::int64_t pid)>;

// How long after its last sign of life a watch that says it is alive every
// aliveEverySeconds (and at most once a minute) still counts as running: two
// of its marks, and a minute more for a loaded machine.
std::int64_t aliveBoundSeconds(int aliveEverySeconds);

// The one rule telling a watch that still runs from one that was killed: its
// run is open, it names its process, that process runs, and it was seen
// alive within aliveBoundSeconds (a clock set back counts as seen now). A run
// that names nobody (kept by a program of format 4, which can no longer
// write this archive) never runs.
bool watchRuns(const WatchPeriod& period, std::int64_t nowUtc, const ProcessProbe& processRuns);

// Of a room's watch periods, the running one the watch service keeps, if any.
std::optional<WatchPeriod> runningServiceWatch(const std::vector<WatchPeriod>& periods,
                                               std::int64_t nowUtc,
                                               const ProcessProbe& processRuns);
// Of a room's watch periods, the running one the program's window keeps, if any.
std::optional<WatchPeriod> runningWindowWatch(const std::vector<WatchPeriod>& periods,
                                              std::int64_t nowUtc, const ProcessProbe& processRuns);

}  // namespace kalorvis
