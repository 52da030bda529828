#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "model/wall_time.h"
#include "watch/limits.h"

namespace kalorvis {

// What a room's recorder is doing now, as the overview, the tray and the
// command line tell it.
enum class RoomCondition { InRange, Alarm, Silent, PortMissing, NotWatched };

struct RoomStatus {
    std::string name;  // the display name
    std::optional<std::int32_t> latestTenths;
    std::optional<std::int64_t> latestAtUtc;
    Limits limits;
    RoomCondition condition = RoomCondition::NotWatched;
    std::optional<std::int64_t> alarmSinceUtc;
    std::optional<std::int64_t> lastDownloadUtc;
    std::optional<double> hoursUntilMemoryFull;
    // Who watches the room where the program itself does not: the watch
    // service's sentence (serviceWatchesRoomText); empty where it does.
    std::string watchedBy;
};

// The room's condition in words, the one text of each: "w normie",
// "alarm od 16.12.2026 5:30", "brak odczytu od 16.12.2026 5:30" (the latest
// reading's time, where there was one), "brak portu", "nieobserwowane".
std::string roomConditionText(const RoomStatus& status);

// The index of the worst room: an alarm first, then a silent recorder, then
// the warmest against its upper limit (latest - upper, largest first); within
// each, a room with a reading and an upper limit before one without, and the
// earlier room first where they are alike. None only for no rooms.
std::optional<std::size_t> worstRoom(std::span<const RoomStatus> rooms);

// memoryLeftSeconds in hours, for the overview: 0 when that time is past;
// none while the archive has no sample of the room. Both minutes on the
// local wall clock.
std::optional<double> hoursUntilMemoryFull(std::optional<WallMinute> newestArchived,
                                           WallMinute now);

// The hours left as a text: "2 dni 18 h 30 min" (durationInWords), "pełna"
// at 0, "nieznane" without an archived sample.
std::string memoryLeftText(std::optional<double> hours);

}  // namespace kalorvis
