// The window's live watch and the archive's records: an alarm that lasts
// when the program ends is kept as open until then, and a download showing
// an excursion no live alarm saw raises the alarm command once.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

#include "app/watch/live_alarms.h"
#include "app/watch/tray_icon.h"
#include "archive/archive.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/poll_until.h"
#include "tests/support/temp_folder.h"

namespace kalorvis {
namespace {

using testing_support::bytesOf;
using testing_support::TempFolder;

constexpr TempValue kTenth = 1000;  // ten-thousandths in a tenth of a degree

ProgramSettings upperAt8(const std::string& command) {
    ProgramSettings s;
    s.firstRoom().limits.upperTenths = 80;
    s.firstRoom().limits.delayMinutes = 0;
    s.firstRoom().name = "Lodówka";
    s.alarmCommand = command;
    return s;
}

TEST(LiveAlarmsRecords, AnAlarmLastingWhenTheProgramEndsIsKeptOpenUntilThen) {
    TempFolder folder("live-alarm-end");
    Archive archive(folder.path("archive.sqlite3"));
    std::int64_t now = 1765878000;
    TrayIcon tray({}, ",");
    LiveAlarms::Channels channels;
    channels.tray = &tray;
    channels.archive = [&archive] { return &archive; };
    channels.nowUtc = [&now] { return now; };
    {
        LiveAlarms alarms(upperAt8(""), ",", channels);
        alarms.reading(95 * kTenth);
        now += 900;
        alarms.reading(99 * kTenth);
        ASSERT_TRUE(alarms.inAlarm());
        now += 300;
    }
    const std::vector<AlarmRecord> kept = archive.alarms();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].startUtc, 1765878000);
    EXPECT_EQ(kept[0].endUtc, 1765878000 + 1200);
}

// The share of a period a live watch covered counts on these records: the
// window's watch keeps them as the service does, and only while it watches.
TEST(LiveAlarmsRecords, TheWatchIsKeptAsAPeriodWhileCyclicReadingWatchesARoomWithLimits) {
    TempFolder folder("live-watch-period");
    Archive archive(folder.path("archive.sqlite3"));
    std::int64_t now = 1765878000;
    LiveAlarms::Channels channels;
    channels.archive = [&archive] { return &archive; };
    channels.nowUtc = [&now] { return now; };

    ProgramSettings noLimits;
    {
        LiveAlarms alarms(noLimits, ",", channels);
        alarms.cyclic(true);
        alarms.reading(50 * kTenth);
        now += 600;
    }
    EXPECT_TRUE(archive.watchPeriods().empty()) << "no limits: nothing is watched";

    {
        LiveAlarms alarms(upperAt8(""), ",", channels);
        alarms.reading(50 * kTenth);
        EXPECT_TRUE(archive.watchPeriods().empty()) << "a click's reading is no watch";
        alarms.cyclic(true);
        now += 240;
        alarms.reading(51 * kTenth);
        now += 60;
        alarms.cyclic(false);  // a gap in the watch
        now += 600;
        alarms.cyclic(true);
        now += 300;
        alarms.tick();
        // Killed now, the watch would be known to have run until this tick.
        EXPECT_EQ(archive.watchPeriods().back().aliveUtc, 1765878600 + 1200);
        EXPECT_FALSE(archive.watchPeriods().back().endUtc.has_value());
        now += 120;
        alarms.stopWatch();
    }
    const std::vector<WatchPeriod> periods = archive.watchPeriods();
    ASSERT_EQ(periods.size(), 2u);
    EXPECT_EQ(periods[0].startUtc, 1765878600);
    EXPECT_EQ(periods[0].endUtc, 1765878600 + 300);
    EXPECT_EQ(periods[1].startUtc, 1765878600 + 900);
    EXPECT_EQ(periods[1].endUtc, 1765878600 + 1320);
}

TEST(LiveAlarmsRecords, ADownloadShowingAnUnseenExcursionRaisesTheCommandOnce) {
    TempFolder folder("live-alarm-found");
    Archive archive(folder.path("archive.sqlite3"));
    const std::string out = folder.path("env.txt");
    TrayIcon tray({}, ",");
    LiveAlarms::Channels channels;
    channels.tray = &tray;
    channels.archive = [&archive] { return &archive; };
    channels.nowUtc = [] { return std::int64_t{1773100000}; };
    LiveAlarms alarms(upperAt8("echo \"$KALORVIS_EVENT $KALORVIS_TEMPERATURE\" >> '" + out + "'"),
                      ",", channels);
    const auto merge = [&](const LogTransfer& log, std::int64_t takenAt) {
        const std::int64_t before = archive.sourcesSince(0).newestId;
        const std::optional<WallMinute> newest = archive.newestMinute();
        archive.addDownload(log, testing_support::rawBytesOf(log),
                            testing_support::downloadedOn(2026, 3, 10, takenAt));
        alarms.logMerged(archive, kFirstRoom, before, newest, true);
    };
    merge(testing_support::transferFrom(3, 9, 9, 0, {50, 95, 97, 60}), 1773100000);
    ASSERT_TRUE(testing_support::pollUntil([&] { return bytesOf(out) == "found 9.7\n"; },
                                           std::chrono::seconds(60)))
        << bytesOf(out);
    merge(testing_support::transferFrom(3, 9, 9, 0, {50, 95, 97, 60, 50}), 1773100100);
    EXPECT_EQ(archive.raisedFindings().size(), 1u);
}

}  // namespace
}  // namespace kalorvis
