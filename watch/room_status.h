#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "watch/limits.h"

namespace kalorvis {

// How a room stands now, as the overview, the tray and the command line say it.
enum class RoomCondition { InRange, Alarm, Silent, PortMissing, NotWatched };

struct RoomStatus {
    std::string name;  // display name
    std::optional<std::int32_t> latestTenths;
    std::optional<std::int64_t> latestAtUtc;
    Limits limits;
    RoomCondition condition = RoomCondition::NotWatched;
    std::optional<std::int64_t> alarmSinceUtc;
    std::optional<std::int64_t> lastDownloadUtc;
    std::optional<double> hoursUntilMemoryFull;
};

// The room's condition in Polish words, the one text of it.
std::string roomConditionText(const RoomStatus& status);

// Index of the worst room: an alarm first, then a silent recorder, then the
// warmest against its upper limit (latest - upper, largest first).
std::optional<std::size_t> worstRoom(std::span<const RoomStatus> rooms);

}  // namespace kalorvis
