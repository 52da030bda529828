#pragma once

#include <string>

#include "platform/command_line.h"

namespace kalorvis {

// The user's autostart entry of the desktop program (XDG autostart):
// $XDG_CONFIG_HOME/autostart/kalorvis.desktop, ~/.config/autostart/ without it.
std::string autostartEntryPath();

// The entry's text: a desktop entry of type Application starting program
// (a full path) with kTrayOption, quoted by the desktop entry rules.
std::string autostartEntryText(const std::string& program);

bool autostartEntryPresent(const std::string& path);

// Writes the entry whole (the folder made where missing) or removes it; a
// missing entry is no error. Throw UserError with a Polish message naming
// the file.
void writeAutostartEntry(const std::string& path, const std::string& program);
void removeAutostartEntry(const std::string& path);

}  // namespace kalorvis
