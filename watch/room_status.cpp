#include "watch/room_status.h"

#include <cmath>
#include <tuple>

#include "archive/analysis.h"
#include "archive/download_schedule.h"
#include "model/terms.h"

namespace kalorvis {

namespace {

std::string momentText(std::int64_t utcSeconds) {
    return listTimeText(timeAtMinutes(localMinuteOfUtc(utcSeconds)));
}

// Alarm 2, silent 1, any other 0.
int rank(RoomCondition condition) {
    switch (condition) {
        case RoomCondition::Alarm:
            return 2;
        case RoomCondition::Silent:
            return 1;
        default:
            return 0;
    }
}

// How far the latest reading lies above the upper limit (negative below it).
std::optional<std::int32_t> marginToUpper(const RoomStatus& room) {
    if (!room.latestTenths || !room.limits.upperTenths) return std::nullopt;
    return *room.latestTenths - *room.limits.upperTenths;
}

}  // namespace

std::string roomConditionText(const RoomStatus& status) {
    switch (status.condition) {
        case RoomCondition::InRange:
            return "w normie";
        case RoomCondition::Alarm:
            return status.alarmSinceUtc ? "alarm od " + momentText(*status.alarmSinceUtc) : "alarm";
        case RoomCondition::Silent:
            return status.latestAtUtc ? "brak odczytu od " + momentText(*status.latestAtUtc)
                                      : "brak odczytu";
        case RoomCondition::PortMissing:
            return "brak portu";
        case RoomCondition::NotWatched:
            break;
    }
    return "nieobserwowane";
}

std::optional<std::size_t> worstRoom(std::span<const RoomStatus> rooms) {
    std::optional<std::size_t> worst;
    // Larger is worse: the rank, then whether a margin is known, then the margin.
    auto key = [](const RoomStatus& room) {
        const auto margin = marginToUpper(room);
        return std::make_tuple(rank(room.condition), margin.has_value(), margin.value_or(0));
    };
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        if (!worst || key(rooms[i]) > key(rooms[*worst])) worst = i;
    }
    return worst;
}

std::optional<double> hoursUntilMemoryFull(std::optional<WallMinute> newestArchived,
                                           WallMinute now) {
    if (!newestArchived) return std::nullopt;
    return static_cast<double>(memoryLeftSeconds(now * 60, *newestArchived * 60)) / 3600;
}

std::string memoryLeftText(std::optional<double> hours) {
    if (!hours) return "nieznane";
    if (*hours <= 0) return "pełna";
    // Whole minutes cut down: the memory is never said to last longer than it does.
    return durationInWords(static_cast<std::int64_t>(std::floor(*hours * kMinutesPerHour)));
}

}  // namespace kalorvis
