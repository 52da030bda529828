#pragma once

#include <cstdint>
#include <optional>

#include "archive/archive.h"
#include "cli/command_context.h"
#include "cli/room_choice.h"

namespace kalorvis {

// What a command knows of a room before it merges a download or a file: the
// room's newest source and sample (see raiseMergeFindings).
struct BeforeMerge {
    RoomId room = kFirstRoom;
    std::int64_t sourceId = 0;
    std::optional<WallMinute> newestMinute;
};
BeforeMerge beforeMerge(const Archive& archive, RoomId room);

// After the merge: every excursion found in what came that no live alarm saw
// (and, for a download, the samples lost before it) raised once, as the
// watch raises it: the room's alarm command, and a line on err (so that cron
// mails it). Waits until each command ended or was killed after the alarm
// command's 30 s, as a command line ends at once after this. A failure of
// its own is one line on err: the merge stands.
void raiseAfterMerge(const CommandContext& context, const ProgramSettings& settings,
                     const ChosenRoom& chosen, Archive& archive, const BeforeMerge& before,
                     bool isDownload);

}  // namespace kalorvis
