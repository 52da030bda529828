#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "archive/archive_types.h"
#include "watch/watch_liveness.h"

namespace kalorvis {

class Archive;

// The archive's record of one run of a room's live watch, kept the same way
// by the window's watch and the service: begun when the watch starts (a run
// an earlier program left open, killed, has its open alarms ended at its
// last sign of life; one that still runs is left alone), marked alive at
// most once a minute, and ended with the room's open alarms when the watch
// stops. A watch that records the room's latest reading hands it over as it
// comes: the run's first at once, later ones with the next mark of life,
// or at once with flush (an alarm begins or ends). A failure to write is told through log and
// never stops the watch.
class WatchPeriodKeeper {
  public:
    using Log = std::function<void(const std::string&)>;
    explicit WatchPeriodKeeper(Log log, ProcessProbe processRuns = {});

    bool running() const { return period_.has_value(); }
    // who: the watch keeping the run (nullopt: nobody says).
    void started(Archive& archive, RoomId room, std::int64_t nowUtc,
                 const std::optional<Watcher>& who = std::nullopt);
    void stillWatching(Archive& archive, std::int64_t nowUtc);
    // The watch says it is alive every that many seconds from now on.
    void aliveEveryChanged(Archive& archive, int aliveEverySeconds);
    // The room's latest reading, kept for the next write.
    void noteReading(const LatestReading& reading);
    // Writes the latest reading noted (else a mark of life) now.
    void flush(Archive& archive, std::int64_t nowUtc);
    void stopped(Archive& archive, std::int64_t nowUtc);
    // Another watch of the room runs and has its port: the run ends now with
    // its latest reading, and the room's open alarms, which may be the other
    // watch's, are left to it.
    void gaveWay(Archive& archive, std::int64_t nowUtc);

  private:
    void say(const std::string& text) const;
    void closeKilledRuns(Archive& archive, RoomId room, std::int64_t nowUtc);
    void mark(Archive& archive, std::int64_t nowUtc);

    Log log_;
    ProcessProbe processRuns_;
    RoomId room_ = kFirstRoom;
    std::optional<std::int64_t> period_;
    std::int64_t aliveMarkedUtc_ = 0;
    std::optional<LatestReading> pending_;
    bool readingWritten_ = false;
};

}  // namespace kalorvis
