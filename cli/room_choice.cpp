/*
 * Finds which room a command means and which archive records belong to it, and words the messages
 * about rooms. A room chosen from the settings carries its index and reaches its records through
 * Archive::roomFor; one that the archive alone keeps has no index and is found by name. chooseRoom
 * makes the choice and archiveRoomOf then looks up the records. Where there are none, roomToRead
 * goes on with kNoArchivedRoom, while writableRoomOf throws.
 */
#include "cli/room_choice.h"

#include <sys/stat.h>

#include <algorithm>

#include "archive/archive_messages.h"
#include "watch/room_rules.h"

namespace kalorvis {

namespace {

std::string quotedNames(const ProgramSettings& settings) {
    std::string text;
    for (std::size_t i = 0; i < settings.rooms.size(); ++i)
        text += (i == 0 ? "„" : ", „") + roomDisplayName(settings.rooms[i], i) + "”";
    return text;
}

}  // namespace

// True for whatever stat can reach, a directory included. A path that cannot be looked up, for
// instance for lack of permission, counts as absent.
bool archiveFileExists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// A problem in the settings does not stop the command: it is told on err and also returned, so
// that the report can carry it.
LoadedSettings readSettings(const CommandContext& context) {
    LoadedSettings loaded = loadSettings(context.settingsPath);
    for (const std::string& problem : loaded.problems)
        context.err << "kalorvis-archive: " << problem << "\n";
    return loaded;
}

std::string noSuchRoomText(const std::string& name, const ProgramSettings& settings) {
    return "nie ma pomieszczenia „" + name + "”; pomieszczenia: " + quotedNames(settings);
}

// An unnamed record borrows the first settings room's display name only while that room is unnamed
// too. Once the first room has a name, the record gets a neutral text instead of a name that may
// not be its own.
std::string archiveRoomShownName(const RoomRecord& room, const ProgramSettings& settings) {
    if (!room.name.empty()) return room.name;
    if (settings.firstRoom().name.empty()) return roomDisplayName(settings.firstRoom(), 0);
    return "Pomieszczenie bez nazwy";
}

std::string archiveRoomShownName(Archive& archive, RoomId id, const ProgramSettings& settings) {
    // The settings room bound to it, by the one rule (on an archive opened
    // for writing this binds every settings room, as the program does).
    for (std::size_t i = 0; i < settings.rooms.size(); ++i) {
        if (archive.roomFor(settings.rooms[i].name, i == 0) == id)
            return roomDisplayName(settings.rooms[i], i);
    }
    // Bound to no settings room, so the record's name serves; an id without a record is shown as
    // its number.
    for (const RoomRecord& room : archive.rooms()) {
        if (room.id == id) return archiveRoomShownName(room, settings);
    }
    return std::to_string(id);
}

void tellMigration(const CommandContext& context, const Archive& archive) {
    if (!archive.migrationNote().empty())
        context.err << "kalorvis-archive: " << archive.migrationNote() << "\n";
}

CommandError heldAsideError(Archive& archive, const ProgramSettings& settings,
                            const std::string& port) {
    std::optional<HeldDownload> newest;
    for (const HeldDownload& held : archive.heldDownloads()) {
        // The highest source id of this port wins whatever order the list has: of 4 and 9, the
        // command below names 9.
        if (held.port == port && (!newest || held.sourceId > newest->sourceId)) newest = held;
    }
    std::optional<std::string> seems;
    if (newest && newest->seemsToBelongTo)
        seems = archiveRoomShownName(archive, *newest->seemsToBelongTo, settings);
    // Without a held download there is no number to give to assign, so the hint is left out.
    if (!newest) return CommandError(heldAsideText(seems));
    return CommandError(heldAsideText(seems), "Polecenie: kalorvis-archive --room NAZWA assign " +
                                                  std::to_string(newest->sourceId) + ".");
}

// The index is not checked here: it must be below settings.rooms.size().
ChosenRoom settingsRoom(const ProgramSettings& settings, std::size_t index) {
    const RoomSettings& room = settings.rooms[index];
    return {index, room.name, roomDisplayName(room, index), room};
}

// --room may be left out where the settings have exactly one room; otherwise the user must say
// which. The settings are searched before the archive, so a room found in both keeps its index,
// port and limits.
ChosenRoom chooseRoom(const CommandContext& context, const ProgramSettings& settings,
                      const Archive& archive) {
    if (!context.room) {
        if (settings.rooms.size() == 1) return settingsRoom(settings, 0);
        throw UsageError("podaj pomieszczenie opcją „--room NAZWA”; pomieszczenia: " +
                         quotedNames(settings));
    }
    const std::string& name = *context.room;
    if (const auto index = roomNamed(settings.rooms, name)) return settingsRoom(settings, *index);
    // A room the settings no longer have: its records are still the archive's.
    for (const RoomRecord& room : archive.rooms()) {
        // Unnamed records are passed over, so an empty --room cannot pick one here.
        if (room.name.empty() || room.name != name) continue;
        // The index stays unset, which makes archiveRoomOf search by name, and the settings stay
        // at their defaults.
        ChosenRoom chosen;
        chosen.name = room.name;
        chosen.shown = room.name;
        return chosen;
    }
    throw CommandError(noSuchRoomText(name, settings));
}

std::optional<RoomId> archiveRoomOf(Archive& archive, const ChosenRoom& chosen) {
    // The second argument marks the first settings room, the one that an archive's unnamed records
    // from before rooms go to.
    if (chosen.index) return archive.roomFor(chosen.name, *chosen.index == 0);
    for (const RoomRecord& room : archive.rooms()) {
        if (room.name == chosen.name) return room.id;
    }
    return std::nullopt;
}

RoomId writableRoomOf(Archive& archive, const ChosenRoom& chosen) {
    if (const auto id = archiveRoomOf(archive, chosen)) return *id;
    throw CommandError("archiwum " + archive.path() + " nie ma pomieszczenia „" + chosen.shown +
                       "”");
}

RoomToRead roomToRead(const CommandContext& context, const ProgramSettings& settings,
                      Archive& archive) {
    RoomToRead room{chooseRoom(context, settings, archive)};
    // A room without records is no error for a reader: stats, for one, goes on and prints 0
    // samples before it says that there are none.
    room.id = archiveRoomOf(archive, room.chosen).value_or(kNoArchivedRoom);
    return room;
}

// Settings rooms come first and in their order, so lines[i] belongs to settings.rooms[i] in the
// loop below. Rooms of the archive alone are appended after that loop. With A and B in the
// settings and A and C in the archive, the lines are A, B with 0 samples, and C with an empty
// port.
std::vector<RoomLine> roomLines(const CommandContext& context, const ProgramSettings& settings) {
    std::vector<RoomLine> lines;
    for (std::size_t i = 0; i < settings.rooms.size(); ++i)
        lines.push_back({roomDisplayName(settings.rooms[i], i), settings.rooms[i].port, 0, {}, {}});
    // Listing makes nothing: without an archive every room has no samples.
    if (!archiveFileExists(context.archivePath)) return lines;
    Archive archive(context.archivePath, Archive::Mode::ReadOnly);
    const std::vector<RoomRecord> rooms = archive.rooms();
    const auto samplesOf = [&](RoomId id) {
        const auto room = std::find_if(rooms.begin(), rooms.end(),
                                       [&](const RoomRecord& r) { return r.id == id; });
        return room == rooms.end() ? std::int64_t{0} : room->sampleCount;
    };
    std::vector<RoomId> bound;
    for (std::size_t i = 0; i < settings.rooms.size(); ++i) {
        const auto id = archive.roomFor(settings.rooms[i].name, i == 0);
        // Not in the archive yet: the line keeps its 0 samples and has no reading or watches.
        if (!id) continue;
        lines[i].samples = samplesOf(*id);
        lines[i].latest = archive.latestReading(*id);
        lines[i].watches = archive.watchPeriods(*id);
        bound.push_back(*id);
    }
    for (const RoomRecord& room : rooms) {
        // Already listed under its settings room; without this check it would appear twice.
        if (std::find(bound.begin(), bound.end(), room.id) != bound.end()) continue;
        lines.push_back({archiveRoomShownName(room, settings), "", room.sampleCount,
                         archive.latestReading(room.id), archive.watchPeriods(room.id)});
    }
    return lines;
}

}  // namespace kalorvis
