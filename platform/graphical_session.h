#pragma once

#include <functional>
#include <string>

namespace kalorvis {

// Reads one environment variable: its value, or empty when it is not set.
using EnvironmentLookup = std::function<std::string(const char* name)>;

// Whether a window can be shown at all: an X display (DISPLAY), a Wayland
// one (WAYLAND_DISPLAY), or a Qt platform named outright (QT_QPA_PLATFORM,
// e.g. "offscreen"), which then decides for itself. Without any of them Qt
// would abort the program inside its start-up.
bool graphicalSessionFound(const EnvironmentLookup& environment);

// The process's own environment.
std::string processEnvironment(const char* name);

// What the program says on the terminal when no graphical session is found,
// before it ends with kNoGraphicalSessionExitCode.
extern const char* const kNoGraphicalSessionText;
constexpr int kNoGraphicalSessionExitCode = 1;

}  // namespace kalorvis
