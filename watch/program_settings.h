#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "watch/ini_file.h"
#include "watch/limits.h"

namespace kalorvis {

// What the user sets in "Ustawienia", kept in the program's settings file
// (~/.config/kalorvis/kalorvis.conf, Qt's INI format, shared with the port
// picker's key "port"). The first room lives in the groups of a site of one
// recorder:
//   [General] port                   the first room's recorder
//   [archive] download_every_hours   0 (off) or 1..48, default 12
//   [limits]  lower, upper           degrees with a full stop, each optional
//             delay_minutes          default 10
//             hysteresis             degrees, default 0.5
//   [site]    name                   the site's
//             room                   the first room's name
//   [alarm]   command                the site's, run through /bin/sh -c
//             silent_minutes         the first room's, default 5
//             heartbeat_hours        0 (off, default) to 168: the command
//                                    gets KALORVIS_EVENT=heartbeat that often
//   [backup]  folder                 the daily copies' folder; empty: none
//             keep                   1..365 copies kept, default 7
//   [watch]   read_every_seconds     5..3600, default 60: how often
//                                    `kalorvis-archive watch` reads (set by
//                                    hand; "Ustawienia" leaves it as it is)
//             read_at_start          true (default) or false: rooms with
//                                    limits start cyclic reading at start-up
//             close_to_tray          true or false; absent: closing the main
//                                    window hides it to the tray only when the
//                                    program was started for the tray
// Each further room is a group [room 2], [room 3], ... (the number only
// orders them) with the keys name, port, lower, upper, delay_minutes,
// hysteresis, silent_minutes, download_every_hours and command (the room's
// own alarm command; missing or empty: the site's).
// The texts (names, port of a further room, command, folder) are read as
// written by hand: the whole rest of the line, quotes and backslashes
// included (iniVerbatimValue); the rest as QSettings reads them.
struct RoomSettings {
    std::string name;  // the first room's may be empty
    std::string port;  // empty: no recorder (the first room: the picker's default)
    Limits limits;
    int silentMinutes = 5;
    int downloadEveryHours = 12;
    std::string alarmCommand;  // the room's own; empty: the site's

    bool operator==(const RoomSettings&) const = default;
};

struct ProgramSettings {
    std::vector<RoomSettings> rooms{RoomSettings{}};  // never empty; [0] the first room
    std::string siteName;
    std::string alarmCommand;  // the site's
    std::string backupFolder;
    int backupKeep = 7;
    int readEverySeconds = 60;
    int heartbeatHours = 0;  // 0: no heartbeat
    bool readAtStart = true;
    std::optional<bool> closeToTray;  // none: as the program was started

    RoomSettings& firstRoom() { return rooms.front(); }
    const RoomSettings& firstRoom() const { return rooms.front(); }
    // The room's own command, else the site's.
    const std::string& commandFor(const RoomSettings& room) const {
        return room.alarmCommand.empty() ? alarmCommand : room.alarmCommand;
    }

    bool operator==(const ProgramSettings&) const = default;
};

// What a room is called where several are shown: its name, or
// "Pomieszczenie N" (N = index + 1) for a room without one.
std::string roomDisplayName(const RoomSettings& room, std::size_t index);
// What the program calls a room of the site (the windows' rooms, the
// heartbeat's): roomDisplayName where there are several, and the room's
// own name, maybe none, where it is the only one (shown as it always was).
std::string siteRoomName(const ProgramSettings& settings, std::size_t index);

struct LoadedSettings {
    ProgramSettings settings;
    // One Polish sentence per bad value, naming the key, the value and the
    // default taken instead, and per room left out or without its port.
    std::vector<std::string> problems;
};

// $XDG_CONFIG_HOME/kalorvis/kalorvis.conf.
std::string defaultSettingsPath();

// Reads the settings; a missing file gives the defaults. Never throws for a
// bad value (it is reported and the default taken); an unreadable file is a
// problem too.
LoadedSettings loadSettings(const std::string& path);

// Writes the settings' keys, keeping every other group and key of the file,
// the safe way: whole or not at all. The first room's port is written only
// where it differs from the file's; an empty one leaves the file's alone
// unless told otherwise (a room taking the first place has no port).
// Rooms the file may not hold (roomsRefusal) are refused before anything is
// written. Throws UserError with a Polish message naming the file.
// What an empty first-room port means to saveSettings.
enum class EmptyFirstPort {
    KeepsTheFiles,  // the caller does not know it: the file's stays
    IsWritten,      // the first room has none: the file's goes
};
void saveSettings(const std::string& path, const ProgramSettings& settings,
                  EmptyFirstPort emptyFirstPort = EmptyFirstPort::KeepsTheFiles);

// The one writer of the settings file: reads it (a missing file is empty),
// lets change edit it line by line and writes it back whole, every other
// line, comment and group kept. A FIFO, a folder or a device in its place,
// a file that cannot be read whole and one that is not text are refused
// without blocking and left untouched. Throws UserError.
void editSettingsFile(const std::string& path, const std::function<void(IniFile&)>& change);

// The port the port picker remembers: the key "port" of [General], kept in
// the settings file beside the settings. Empty when none is kept or the file
// cannot be read (a FIFO, a folder or a device reads as none, at once).
std::string rememberedPort(const std::string& path);
// Keeps port for the next start through editSettingsFile. Throws UserError.
void rememberPort(const std::string& path, const std::string& port);

}  // namespace kalorvis
