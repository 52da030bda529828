// The heartbeat's environment: every room's latest reading, and the setting
// that makes it run.

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>

#include "tests/support/temp_folder.h"
#include "watch/heartbeat.h"
#include "watch/program_settings.h"

namespace kalorvis {
namespace {

// Keyed by name so the checks don't depend on the order of the variables; a name given twice would
// keep only its last value.
std::map<std::string, std::string> asMap(const AlarmCommandEnvironment& environment) {
    std::map<std::string, std::string> values;
    for (const auto& [name, value] : environment.variables) values[name] = value;
    return values;
}

// The zone is pinned to UTC so the expected times don't depend on the machine's own.
TEST(HeartbeatEnvironment, NamesEveryRoomWithItsLatestReadingOrNone) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    const std::int64_t now = 1765878000;  // 2025-12-16 09:40 UTC
    // Temperatures go in as tenths of a degree: 45 comes out as 4.5.
    const auto values = asMap(heartbeatEnvironment(
        {{"Chłodnia 1", 45, now - 60}, {"Lodówka", std::nullopt, std::nullopt}}, now));
    EXPECT_EQ(values.at("KALORVIS_EVENT"), "heartbeat");
    EXPECT_EQ(values.at("KALORVIS_SINCE"), "2025-12-16T09:40");
    EXPECT_EQ(values.at("KALORVIS_ROOM"), "Chłodnia 1");
    EXPECT_EQ(values.at("KALORVIS_TEMPERATURE"), "4.5");
    // One line per room, fields split by tabs; a room without a reading keeps both tabs, its
    // fields empty.
    EXPECT_EQ(values.at("KALORVIS_READINGS"), "Chłodnia 1\t4.5\t2025-12-16T09:39\nLodówka\t\t");
    ::unsetenv("TZ");
    ::tzset();
}

TEST(HeartbeatEnvironment, TheSettingIsOffByDefaultAndABadValueIsNamed) {
    testing_support::TempFolder folder("kalorvis-heartbeat");
    const std::string file = folder.path("kalorvis.conf");
    EXPECT_EQ(loadSettings(file).settings.heartbeatHours, 0);
    // The temporary stream closes at the semicolon, so the text is on disk before it is loaded.
    std::ofstream(file) << "[alarm]\nheartbeat_hours=24\n";
    EXPECT_EQ(loadSettings(file).settings.heartbeatHours, 24);
    std::ofstream(file) << "[alarm]\nheartbeat_hours=1000\n";
    const LoadedSettings bad = loadSettings(file);
    // 1000 is neither clamped nor replaced by the earlier 24.
    EXPECT_EQ(bad.settings.heartbeatHours, 0);
    // Stops here if the list is empty, before problems[0] is read.
    ASSERT_EQ(bad.problems.size(), 1u);
    EXPECT_NE(bad.problems[0].find("heartbeat_hours"), std::string::npos) << bad.problems[0];
}

}  // namespace
}  // namespace kalorvis
