// The watch service's rules of its own: the silence it waits for against
// its reading interval, and what a room's watch takes from the settings.
#include <gtest/gtest.h>

#include "cli/room_watch.h"
#include "watch/program_settings.h"

namespace kalorvis {
namespace {

struct SilenceCase {
    int silentMinutes;
    int readEverySeconds;
    int effective;
};

TEST(WatchService, SilenceIsNeverShorterThanTwoReadings) {
    const SilenceCase cases[] = {
        {5, 60, 5},      // the default: the setting as it is
        {1, 60, 2},      // one minute, read every minute: two readings
        {5, 5, 5},       // the shortest interval
        {5, 3600, 120},  // read hourly: two hours
        {1, 31, 2},      // 62 s, rounded up to whole minutes
        {1440, 3600, 1440},
    };
    for (const SilenceCase& c : cases)
        EXPECT_EQ(effectiveSilentMinutes(c.silentMinutes, c.readEverySeconds), c.effective)
            << c.silentMinutes << " min, every " << c.readEverySeconds << " s";
}

TEST(WatchService, ARoomTakesItsOwnSettingsAndItsCommandElseTheSites) {
    ProgramSettings settings;
    settings.siteName = "Apteka";
    settings.alarmCommand = "site-alarm";
    settings.readEverySeconds = 30;
    settings.firstRoom().name = "Lodówka";
    settings.firstRoom().limits.upperTenths = 80;
    settings.firstRoom().silentMinutes = 7;
    settings.firstRoom().downloadEveryHours = 6;
    RoomSettings freezer;
    freezer.name = "Mroźnia";
    freezer.port = "/dev/ttyUSB1";
    freezer.limits.upperTenths = -180;
    freezer.alarmCommand = "freezer-alarm";
    settings.rooms.push_back(freezer);

    const RoomWatchSettings first =
        roomWatchSettings(settings, settings.firstRoom(), "/dev/ttyUSB0");
    EXPECT_EQ(first.port, "/dev/ttyUSB0");
    EXPECT_EQ(first.roomName, "Lodówka");
    EXPECT_EQ(first.siteName, "Apteka");
    EXPECT_EQ(first.limits.upperTenths, 80);
    EXPECT_EQ(first.silentMinutes, 7);
    EXPECT_EQ(first.downloadEveryHours, 6);
    EXPECT_EQ(first.alarmCommand, "site-alarm");
    EXPECT_EQ(first.readEverySeconds, 30);

    const RoomWatchSettings second = roomWatchSettings(settings, settings.rooms[1], freezer.port);
    EXPECT_EQ(second.limits.upperTenths, -180);
    EXPECT_EQ(second.alarmCommand, "freezer-alarm");
    EXPECT_EQ(second.readEverySeconds, 30);
}

}  // namespace
}  // namespace kalorvis
