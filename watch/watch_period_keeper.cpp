#include "watch/watch_period_keeper.h"

#include <exception>
#include <vector>

#include "archive/archive.h"

namespace kalorvis {

namespace {

// A watch killed is known to have watched until then: once a minute is
// enough for the share of a period a live watch covered, and no more writes.
constexpr std::int64_t kAliveMarkSeconds = 60;

}  // namespace

void WatchPeriodKeeper::say(const std::string& text) const {
    if (log_) log_(text);
}

void WatchPeriodKeeper::started(Archive& archive, RoomId room, std::int64_t nowUtc) {
    if (period_) return;
    room_ = room;
    try {
        // A watch killed left its alarms open: they lasted until its last
        // sign of life, not until whichever watch stops next.
        const std::vector<WatchPeriod> periods = archive.watchPeriods(room);
        if (!periods.empty() && !periods.back().endUtc) {
            const int open = archive.endOpenAlarms(room, periods.back().aliveUtc);
            if (open > 0)
                say("poprzedni nadzór przerwano w czasie alarmu: w archiwum trwa on do jego "
                    "ostatniego znaku życia (alarmów: " +
                    std::to_string(open) + ")");
        }
        aliveMarkedUtc_ = nowUtc;
        period_ = archive.startWatchPeriod(room, nowUtc);
    } catch (const std::exception& e) {
        say(std::string("początek nadzoru nie trafił do archiwum: ") + e.what());
    }
}

void WatchPeriodKeeper::stillWatching(Archive& archive, std::int64_t nowUtc) {
    if (!period_) return;
    if (nowUtc >= aliveMarkedUtc_ && nowUtc - aliveMarkedUtc_ < kAliveMarkSeconds) return;
    aliveMarkedUtc_ = nowUtc;
    try {
        archive.watchAlive(*period_, nowUtc);
    } catch (const std::exception& e) {
        say(e.what());
    }
}

void WatchPeriodKeeper::stopped(Archive& archive, std::int64_t nowUtc) {
    if (!period_) return;
    try {
        // An alarm lasting now lasted at least until the watch stopped.
        const int open = archive.endOpenAlarms(room_, nowUtc);
        if (open > 0)
            say("nadzór kończy się w czasie alarmu: w archiwum trwa on do teraz (alarmów: " +
                std::to_string(open) + ")");
        archive.endWatchPeriod(*period_, nowUtc);
    } catch (const std::exception& e) {
        say(std::string("koniec nadzoru nie trafił do archiwum: ") + e.what());
    }
    period_.reset();
}

}  // namespace kalorvis
