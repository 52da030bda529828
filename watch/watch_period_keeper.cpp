#include "watch/watch_period_keeper.h"

#include <exception>
#include <vector>

#include "archive/archive.h"
#include "platform/process_probe.h"

namespace kalorvis {

namespace {

// A watch killed is known to have watched until then: once a minute is
// enough for the share of a period a live watch covered, and no more writes.
constexpr std::int64_t kAliveMarkSeconds = 60;

}  // namespace

WatchPeriodKeeper::WatchPeriodKeeper(Log log, ProcessProbe processRuns)
    : log_(std::move(log)),
      processRuns_(processRuns ? std::move(processRuns) : ProcessProbe(&kalorvis::processRuns)) {}

void WatchPeriodKeeper::say(const std::string& text) const {
    if (log_) log_(text);
}

// A watch killed left its alarms open: they lasted until its last sign of
// life, not until whichever watch stops next. Alarms are the room's, not a
// run's: while another watch of the room runs, the open ones may be its own,
// so none is ended.
void WatchPeriodKeeper::closeKilledRuns(Archive& archive, RoomId room, std::int64_t nowUtc) {
    const std::vector<WatchPeriod> periods = archive.watchPeriods(room);
    std::optional<std::int64_t> killedUntil;
    std::optional<WatchPeriod> runs;
    for (const WatchPeriod& period : periods) {
        if (period.endUtc) continue;
        if (watchRuns(period, nowUtc, processRuns_)) {
            runs = period;
        } else if (!killedUntil || period.aliveUtc > *killedUntil) {
            killedUntil = period.aliveUtc;
        }
    }
    if (runs) {
        say("pomieszczenie ma już działający nadzór (proces " + std::to_string(runs->watcher->pid) +
            "): jego alarmów nie zamknięto");
        return;
    }
    if (!killedUntil) return;
    const int open = archive.endOpenAlarms(room, *killedUntil);
    if (open > 0)
        say("poprzedni nadzór przerwano w czasie alarmu: w archiwum trwa on do jego "
            "ostatniego znaku życia (alarmów: " +
            std::to_string(open) + ")");
}

void WatchPeriodKeeper::started(Archive& archive, RoomId room, std::int64_t nowUtc,
                                const std::optional<Watcher>& who) {
    if (period_) return;
    room_ = room;
    pending_.reset();
    readingWritten_ = false;
    try {
        closeKilledRuns(archive, room, nowUtc);
        aliveMarkedUtc_ = nowUtc;
        period_ = archive.startWatchPeriod(room, nowUtc, who);
    } catch (const std::exception& e) {
        say(std::string("początek nadzoru nie trafił do archiwum: ") + e.what());
    }
}

void WatchPeriodKeeper::aliveEveryChanged(Archive& archive, int aliveEverySeconds) {
    if (!period_) return;
    try {
        archive.setAliveEvery(*period_, aliveEverySeconds);
    } catch (const std::exception& e) {
        say(e.what());
    }
}

void WatchPeriodKeeper::noteReading(const LatestReading& reading) {
    pending_ = reading;
}

void WatchPeriodKeeper::mark(Archive& archive, std::int64_t nowUtc) {
    aliveMarkedUtc_ = nowUtc;
    try {
        if (pending_) {
            const LatestReading reading = *pending_;
            pending_.reset();
            archive.recordLatestReading(*period_, reading, nowUtc);
            readingWritten_ = true;
        } else {
            archive.watchAlive(*period_, nowUtc);
        }
    } catch (const std::exception& e) {
        say(e.what());
    }
}

void WatchPeriodKeeper::stillWatching(Archive& archive, std::int64_t nowUtc) {
    if (!period_) return;
    // The run's first reading is shown at once, not a minute after the start.
    const bool firstReading = pending_ && !readingWritten_;
    if (!firstReading && nowUtc >= aliveMarkedUtc_ && nowUtc - aliveMarkedUtc_ < kAliveMarkSeconds)
        return;
    mark(archive, nowUtc);
}

void WatchPeriodKeeper::flush(Archive& archive, std::int64_t nowUtc) {
    if (!period_) return;
    mark(archive, nowUtc);
}

void WatchPeriodKeeper::stopped(Archive& archive, std::int64_t nowUtc) {
    if (!period_) return;
    try {
        // An alarm lasting now lasted at least until the watch stopped.
        const int open = archive.endOpenAlarms(room_, nowUtc);
        if (open > 0)
            say("nadzór kończy się w czasie alarmu: w archiwum trwa on do teraz (alarmów: " +
                std::to_string(open) + ")");
        if (pending_) {
            archive.recordLatestReading(*period_, *pending_, nowUtc);
            pending_.reset();
        }
        archive.endWatchPeriod(*period_, nowUtc);
    } catch (const std::exception& e) {
        say(std::string("koniec nadzoru nie trafił do archiwum: ") + e.what());
    }
    period_.reset();
}

void WatchPeriodKeeper::gaveWay(Archive& archive, std::int64_t nowUtc) {
    if (!period_) return;
    try {
        if (pending_) {
            archive.recordLatestReading(*period_, *pending_, nowUtc);
            pending_.reset();
        }
        archive.endWatchPeriod(*period_, nowUtc);
    } catch (const std::exception& e) {
        say(std::string("koniec nadzoru nie trafił do archiwum: ") + e.what());
    }
    period_.reset();
}

}  // namespace kalorvis
