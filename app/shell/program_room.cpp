#include "app/shell/program_room.h"

namespace kalorvis {

std::vector<RoomPlan> roomPlans(const ProgramSettings& settings) {
    std::vector<RoomPlan> plans;
    for (std::size_t i = 0; i < settings.rooms.size(); ++i) {
        const RoomSettings& room = settings.rooms[i];
        // One room: shown without a name of its own, as it always was.
        plans.push_back(
            {settings.rooms.size() > 1 ? roomDisplayName(room, i) : room.name, room.port});
    }
    return plans;
}

Limits roomLimits(const ProgramSettings& settings, std::size_t index) {
    return index < settings.rooms.size() ? settings.rooms[index].limits
                                         : settings.firstRoom().limits;
}

int roomDownloadHours(const ProgramSettings& settings, std::size_t index) {
    return index < settings.rooms.size() ? settings.rooms[index].downloadEveryHours
                                         : settings.firstRoom().downloadEveryHours;
}

}  // namespace kalorvis
