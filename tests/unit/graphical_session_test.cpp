/*
 * Checks which environment variables make graphicalSessionFound report a session, by feeding it
 * made-up environments instead of the process's own.
 */
#include "platform/graphical_session.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace kalorvis {
namespace {

struct SessionCase {
    std::map<std::string, std::string> environment;
    bool found;
};

TEST(GraphicalSession, FoundByADisplayOrANamedPlatform) {
    const SessionCase cases[] = {
        {{}, false},
        {{{"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"QT_QPA_PLATFORM", ""}}, false},
        {{{"HOME", "/home/x"}, {"XDG_SESSION_TYPE", "tty"}}, false},
        {{{"DISPLAY", ":0"}}, true},
        {{{"WAYLAND_DISPLAY", "wayland-0"}}, true},
        {{{"QT_QPA_PLATFORM", "offscreen"}}, true},
        {{{"DISPLAY", ""}, {"QT_QPA_PLATFORM", "xcb"}}, true},
    };
    for (const SessionCase& c : cases) {
        // An unset variable comes back as an empty string, so the function sees unset and empty
        // alike: both must give false, while QT_QPA_PLATFORM "xcb" beside an empty DISPLAY still
        // gives true.
        const auto lookup = [&c](const char* name) {
            const auto it = c.environment.find(name);
            return it == c.environment.end() ? std::string() : it->second;
        };
        EXPECT_EQ(graphicalSessionFound(lookup), c.found)
            << ::testing::PrintToString(c.environment);
    }
}

}  // namespace
}  // namespace kalorvis
