#pragma once

#include <string>
#include <vector>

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
struct ProgramSettings {
    Limits limits;
    int downloadEveryHours = 12;
    std::string siteName;
    std::string roomName;
    std::string alarmCommand;
    int silentMinutes = 5;
    std::string backupFolder;
    int backupKeep = 7;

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
// (the port picker's), the safe way: whole or not at all. Throws
// std::runtime_error with a Polish message naming the file.
void saveSettings(const std::string& path, const ProgramSettings& settings);

}  // namespace kalorvis
