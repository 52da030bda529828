/*
 * Reads room data out of the program settings; the lookups by index fall back to the first room's
 * value when the index lies past the list's end.
 */
#include "app/shell/program_room.h"

namespace kalorvis {

std::vector<RoomPlan> roomPlans(const ProgramSettings& settings) {
    std::vector<RoomPlan> plans;
    for (std::size_t i = 0; i < settings.rooms.size(); ++i) {
        plans.push_back({siteRoomName(settings, i), settings.rooms[i].port});
    }
    return plans;
}

// With two rooms configured, index 2 gets the first room's limits instead of reading past the
// vector.
Limits roomLimits(const ProgramSettings& settings, std::size_t index) {
    return index < settings.rooms.size() ? settings.rooms[index].limits
                                         : settings.firstRoom().limits;
}

int roomDownloadHours(const ProgramSettings& settings, std::size_t index) {
    return index < settings.rooms.size() ? settings.rooms[index].downloadEveryHours
                                         : settings.firstRoom().downloadEveryHours;
}

}  // namespace kalorvis
