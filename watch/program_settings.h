#pragma once

#include <functional>
#include <string>
#include <vector>

#include "watch/ini_file.h"
#include "watch/limits.h"

namespace kalorvis {

// What the user sets in "Ustawienia", kept in the program's settings file
// (~/.config/kalorvis/kalorvis.conf, Qt's INI format, shared with the port
// picker's key "port"):
//   [archive] download_every_hours   0 (off) or 1..48, default 12
//   [limits]  lower, upper           degrees with a full stop, each optional
//             delay_minutes          default 10
//             hysteresis             degrees, default 0.5
//   [site]    name, room
//   [alarm]   command                run through /bin/sh -c
//             silent_minutes         default 5
//   [backup]  folder                 the daily copies' folder; empty: none
//             keep                   1..365 copies kept, default 7
//   [watch]   read_every_seconds     5..3600, default 60: how often
//                                    `kalorvis-archive watch` reads (set by
//                                    hand; "Ustawienia" leaves it as it is)
// The texts (name, room, command, folder) are read as written by hand:
// the whole rest of the line, quotes and backslashes included
// (iniVerbatimValue); the rest as QSettings reads them.
struct ProgramSettings {
    Limits limits;
    int downloadEveryHours = 12;
    std::string siteName;
    std::string roomName;
    std::string alarmCommand;
    int silentMinutes = 5;
    std::string backupFolder;
    int backupKeep = 7;
    int readEverySeconds = 60;

    bool operator==(const ProgramSettings&) const = default;
};

struct LoadedSettings {
    ProgramSettings settings;
    // One Polish sentence per bad value, naming the key, the value and the
    // default taken instead.
    std::vector<std::string> problems;
};

// $XDG_CONFIG_HOME/kalorvis/kalorvis.conf.
std::string defaultSettingsPath();

// Reads the settings; a missing file gives the defaults. Never throws for a
// bad value (it is reported and the default taken); an unreadable file is a
// problem too.
LoadedSettings loadSettings(const std::string& path);

// Writes the settings' keys, keeping every other group and key of the file
// (the port picker's), the safe way: whole or not at all. Throws UserError
// with a Polish message naming the file.
void saveSettings(const std::string& path, const ProgramSettings& settings);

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
