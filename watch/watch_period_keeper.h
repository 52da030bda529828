#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "archive/archive_types.h"

namespace kalorvis {

class Archive;

// The archive's record of one run of a room's live watch, kept the same way
// by the window's watch and the service: begun when the watch starts (a run
// an earlier program left open, killed, has its open alarms ended at its
// last sign of life), marked alive at most once a minute, and ended with
// the room's open alarms when the watch stops. A failure to write is told
// through log and never stops the watch.
class WatchPeriodKeeper {
  public:
    using Log = std::function<void(const std::string&)>;
    explicit WatchPeriodKeeper(Log log) : log_(std::move(log)) {}

    bool running() const { return period_.has_value(); }
    void started(Archive& archive, RoomId room, std::int64_t nowUtc);
    void stillWatching(Archive& archive, std::int64_t nowUtc);
    void stopped(Archive& archive, std::int64_t nowUtc);

  private:
    void say(const std::string& text) const;

    Log log_;
    RoomId room_ = kFirstRoom;
    std::optional<std::int64_t> period_;
    std::int64_t aliveMarkedUtc_ = 0;
};

}  // namespace kalorvis
