#pragma once

#include <ctime>
#include <optional>
#include <string>
#include <vector>

#include "tools/recorder_emulator.h"

namespace kalorvis::emu {

// The outcome of reading velquist-emu's command line.
struct CommandLine {
    enum class Action { Run, Help, Error };
    Action action = Action::Run;
    EmulatorOptions options;
    // --link: where to put a symbolic link to the terminal; empty for none.
    std::string linkPath;
    std::string error;  // for Action::Error: what was wrong
};

// Reads the arguments (without the program name). now gives the default log
// start: the local time rounded down to ten minutes, one day back.
CommandLine parseCommandLine(const std::vector<std::string>& args, std::time_t now);

std::string usageText();

// A degree value with at most one significant decimal ("21.5", "-3", "0.50")
// in tenths; nothing for anything else or out of the word's range.
std::optional<std::int16_t> parseTenths(const std::string& text);

// The curve of a --curve name (fridge, freezer, coldroom); nothing for
// another name.
std::optional<Curve> curveNamed(const std::string& name);

LogStart defaultLogStart(std::time_t now);

// The year of a log start as the recorder's clock counts it: the year of now,
// or the year before when the start's month and day lie after today.
int logStartYear(const LogStart& start, std::time_t now);

}  // namespace kalorvis::emu
