/*
 * Decides from environment variables whether a window can be shown, through a lookup passed in by
 * the caller.
 */
#include "platform/graphical_session.h"

#include <cstdlib>

namespace kalorvis {

const char* const kNoGraphicalSessionText =
    "kalorvis: nie znaleziono sesji graficznej (zmienne DISPLAY i WAYLAND_DISPLAY nie są "
    "ustawione).\n"
    "Kalorvis jest programem okienkowym: uruchom go na pulpicie graficznym.\n";

bool graphicalSessionFound(const EnvironmentLookup& environment) {
    // A variable that is set but empty counts as not set.
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"})
        if (!environment(name).empty()) return true;
    return false;
}

std::string processEnvironment(const char* name) {
    const char* value = std::getenv(name);
    // getenv gives null for an unset variable, which std::string must not be built from.
    return value ? value : "";
}

}  // namespace kalorvis
