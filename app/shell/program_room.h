#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/archive/auto_download.h"
#include "app/recorder/recorder_session.h"
#include "app/watch/live_alarms.h"
#include "archive/archive_types.h"
#include "model/wall_time.h"
#include "platform/widgets/qt_timer.h"
#include "watch/program_settings.h"

namespace kalorvis {

// One room of the site as the program runs it: its recorder's session on its
// own port, its automatic downloads into its own part of the archive and its
// live alarms. Nothing of one room reaches another: each has its own line,
// timers, schedule and watch, all on the user-interface thread.
struct ProgramRoom {
    // The room's place in the settings' rooms, and the name the windows
    // give it (only shown where there are several rooms).
    std::size_t index = 0;
    std::string name;
    // Whether the room has a port to read (a room without one is shown,
    // never read).
    bool hasPort = true;
    std::string port;  // a further room's, as the settings give it
    std::unique_ptr<RecorderSession> session;
    std::unique_ptr<AutoDownload> autoDownload;
    std::unique_ptr<LiveAlarms> liveAlarms;
    // The archive room it is bound to, once asked for (Archive::roomFor).
    std::optional<RoomId> archiveRoom;
    // When the latest reading was completed (UTC seconds).
    std::optional<std::int64_t> latestAtUtc;
    // While the watch service holds the room's port (app/shell/service_rooms.cpp):
    // its process, what the archive says of the room (its latest reading,
    // its alarms still open, its newest download and sample), the timer that reads it
    // again, and whether cyclic reading is switched on when the room is
    // taken back.
    std::optional<std::int64_t> servicePid;
    std::optional<LatestReading> serviceReading;
    std::vector<AlarmRecord> serviceAlarms;
    std::optional<std::int64_t> serviceLastDownloadUtc;
    std::optional<WallMinute> serviceNewestMinute;
    std::unique_ptr<QtTimer> serviceFollow;
    bool readAfterService = false;
};

// What the program needs of the settings' rooms: each one's display name
// and port, in the settings' order (the first room always there), and each
// one's limits and download interval.
struct RoomPlan {
    std::string name;
    std::string port;
};
std::vector<RoomPlan> roomPlans(const ProgramSettings& settings);
Limits roomLimits(const ProgramSettings& settings, std::size_t index);
int roomDownloadHours(const ProgramSettings& settings, std::size_t index);

}  // namespace kalorvis
