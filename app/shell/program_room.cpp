#include "app/shell/program_room.h"

namespace kalorvis {

std::vector<RoomPlan> roomPlans(const ProgramSettings& settings) {
    return {RoomPlan{settings.roomName, {}}};
}

Limits roomLimits(const ProgramSettings& settings, std::size_t) {
    return settings.limits;
}

int roomDownloadHours(const ProgramSettings& settings, std::size_t) {
    return settings.downloadEveryHours;
}

}  // namespace kalorvis
