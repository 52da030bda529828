/*
 * Decides from archived watch periods, the current time and a process probe whether a watch still
 * runs. The searches for a service and for a window differ only in the kind they hand to one
 * shared search, which puts candidates of that kind through watchRuns.
 */
#include "watch/watch_liveness.h"

#include <algorithm>

namespace kalorvis {

namespace {

// A watch marks itself alive at most once a minute (WatchPeriodKeeper).
constexpr std::int64_t kMarkAtMostEverySeconds = 60;
constexpr std::int64_t kGraceSeconds = 60;

// The latest running period kept by that kind of watch.
std::optional<WatchPeriod> runningWatchOf(Watcher::Kind kind,
                                          const std::vector<WatchPeriod>& periods,
                                          std::int64_t nowUtc, const ProcessProbe& processRuns) {
    // Searched from the back, so the last match in the vector wins; that is the latest one only if
    // periods come oldest first.
    for (auto it = periods.rbegin(); it != periods.rend(); ++it) {
        if (it->watcher && it->watcher->kind == kind && watchRuns(*it, nowUtc, processRuns))
            return *it;
    }
    return std::nullopt;
}

}  // namespace

std::int64_t aliveBoundSeconds(int aliveEverySeconds) {
    // An interval of 5 s is raised to 60, giving 180 s; one of 300 s gives 660 s.
    return 2 * std::max<std::int64_t>(aliveEverySeconds, kMarkAtMostEverySeconds) + kGraceSeconds;
}

bool watchRuns(const WatchPeriod& period, std::int64_t nowUtc, const ProcessProbe& processRuns) {
    if (period.endUtc || !period.watcher) return false;
    if (nowUtc - period.aliveUtc > aliveBoundSeconds(period.watcher->aliveEverySeconds))
        return false;
    // Asked last, once the record itself passes; an empty probe counts as not running. The age
    // check above still matters, since a system can reuse a dead process's id.
    return processRuns && processRuns(period.watcher->pid);
}

std::optional<WatchPeriod> runningServiceWatch(const std::vector<WatchPeriod>& periods,
                                               std::int64_t nowUtc,
                                               const ProcessProbe& processRuns) {
    return runningWatchOf(Watcher::Kind::Service, periods, nowUtc, processRuns);
}

std::optional<WatchPeriod> runningWindowWatch(const std::vector<WatchPeriod>& periods,
                                              std::int64_t nowUtc,
                                              const ProcessProbe& processRuns) {
    return runningWatchOf(Watcher::Kind::Window, periods, nowUtc, processRuns);
}

}  // namespace kalorvis
