#include "watch/room_status.h"

namespace kalorvis {

namespace {

int severity(RoomCondition condition) {
    switch (condition) {
        case RoomCondition::Alarm:
            return 2;
        case RoomCondition::Silent:
            return 1;
        default:
            return 0;
    }
}

// How far the latest reading stands above the upper limit (negative: below).
std::optional<std::int32_t> warmth(const RoomStatus& room) {
    if (!room.latestTenths || !room.limits.upperTenths) return std::nullopt;
    return *room.latestTenths - *room.limits.upperTenths;
}

}  // namespace

std::string roomConditionText(const RoomStatus& status) {
    switch (status.condition) {
        case RoomCondition::InRange:
            return "w granicach";
        case RoomCondition::Alarm:
            return "alarm";
        case RoomCondition::Silent:
            return "rejestrator milczy";
        case RoomCondition::PortMissing:
            return "brak portu";
        case RoomCondition::NotWatched:
            break;
    }
    return "nie jest obserwowane";
}

std::optional<std::size_t> worstRoom(std::span<const RoomStatus> rooms) {
    std::optional<std::size_t> worst;
    for (std::size_t i = 0; i < rooms.size(); ++i) {
        if (!worst) {
            worst = i;
            continue;
        }
        const RoomStatus& a = rooms[i];
        const RoomStatus& b = rooms[*worst];
        if (severity(a.condition) != severity(b.condition)) {
            if (severity(a.condition) > severity(b.condition)) worst = i;
            continue;
        }
        const auto wa = warmth(a);
        const auto wb = warmth(b);
        if (wa && (!wb || *wa > *wb)) worst = i;
    }
    return worst;
}

}  // namespace kalorvis
