#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "cli/command_context.h"
#include "watch/program_settings.h"

namespace kalorvis {

// The settings file as a command reads it: each problem told on err, the
// rooms that can work kept.
LoadedSettings readSettings(const CommandContext& context);

// "nie ma pomieszczenia „X”; pomieszczenia: „A”, „B”" (the settings' rooms).
std::string noSuchRoomText(const std::string& name, const ProgramSettings& settings);

// The room a command works on.
struct ChosenRoom {
    // Its place in the settings; none for a room the archive alone keeps (a
    // room removed from the settings, its records still there).
    std::optional<std::size_t> index;
    std::string name;   // as the archive keeps it
    std::string shown;  // as the user calls it
    RoomSettings settings;
};

// The room --room names: a room of the settings (its name, or the display
// name of an unnamed first room), else a room of the archive. Without
// --room, the only room of the settings; with several, UsageError naming
// them (exit 2). An unknown name: CommandError naming the rooms.
ChosenRoom chooseRoom(const CommandContext& context, const ProgramSettings& settings,
                      const Archive& archive);
ChosenRoom settingsRoom(const ProgramSettings& settings, std::size_t index);

// The archive's room of chosen (the one binding rule, Archive::roomFor);
// none where a read-only archive keeps nothing of it yet.
std::optional<RoomId> archiveRoomOf(Archive& archive, const ChosenRoom& chosen);
// The same on an archive opened for writing, where the room is made when it
// has none; CommandError where even so there is none.
RoomId writableRoomOf(Archive& archive, const ChosenRoom& chosen);

// The archive's room a reading command shows (chooseRoom, archiveRoomOf);
// where a read-only archive keeps nothing of it, kNoArchivedRoom, which no
// room has, so the command shows an empty room.
inline constexpr RoomId kNoArchivedRoom = 0;
struct RoomToRead {
    ChosenRoom chosen;
    RoomId id = kNoArchivedRoom;
};
RoomToRead roomToRead(const CommandContext& context, const ProgramSettings& settings,
                      Archive& archive);

// What `rooms` lists: every room of the settings, then the rooms the
// archive alone keeps, each with its samples (0 where the archive has none
// or there is no archive yet).
struct RoomLine {
    std::string name;
    std::string port;
    std::int64_t samples = 0;
    std::optional<LatestReading> latest;  // the latest live reading a watch recorded
    std::vector<WatchPeriod> watches;     // every run of the room's watch, oldest first
};
std::vector<RoomLine> roomLines(const CommandContext& context, const ProgramSettings& settings);

// The name shown for a room of the archive: its name; the unnamed room of an
// archive written before rooms as the unnamed first room is shown, or where
// the first room has a name, "Pomieszczenie bez nazwy".
std::string archiveRoomShownName(const RoomRecord& room, const ProgramSettings& settings);
// The same for a room's id: the display name of the settings room bound to
// it (Archive::roomFor), else its own; the id itself where there is none.
std::string archiveRoomShownName(Archive& archive, RoomId id, const ProgramSettings& settings);

// Whether anything lies at the archive's path (listing or removing a room
// makes no archive where there is none).
bool archiveFileExists(const std::string& path);

// Tells on err, once, that opening the archive brought it from an earlier
// format, and where the copy of the old file lies.
void tellMigration(const CommandContext& context, const Archive& archive);

// A download kept aside (its samples disagree with the room's): the one text
// of it (heldAsideText, with the room it seems to belong to) and how to
// assign the newest download kept aside from port.
CommandError heldAsideError(Archive& archive, const ProgramSettings& settings,
                            const std::string& port);

}  // namespace kalorvis
