// kalorvis-archive import (as a cron job runs it): an excursion the file
// shows that no live alarm saw raises the alarm command once, and is told on
// standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "model/wall_time.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/stand_in_alarm_command.h"

namespace kalorvis {
namespace {

using testing_support::CliHome;
using testing_support::CliRun;
using testing_support::reportFileBytes;
using testing_support::reportRows;
using testing_support::runCli;

class CliFoundAlarm : public ::testing::Test {
  protected:
    void SetUp() override {
        // The stand-in alarm command writes one line of what it was given.
        const std::string script = home_.path("alarm.sh");
        testing_support::writeStandInAlarmCommand(
            script, alarms_,
            {"$KALORVIS_EVENT", "$KALORVIS_SINCE", "$KALORVIS_UNTIL", "$KALORVIS_TEMPERATURE",
             "$KALORVIS_LIMIT", "$KALORVIS_ROOM"});
        std::filesystem::create_directories(
            std::filesystem::path(home_.settingsFile()).parent_path());
        std::ofstream(home_.settingsFile(), std::ios::trunc)
            << "[General]\nport=/dev/ttyUSB0\n\n[site]\nname=Apteka\nroom=Lodówka\n\n"
               "[limits]\nupper=8\n\n[alarm]\ncommand="
            << script << "\n";
    }
    std::string file(const std::string& name, const std::vector<std::int32_t>& tenths) const {
        const std::string path = home_.path(name);
        std::ofstream(path, std::ios::binary)
            << reportFileBytes("9 marzec 2026", reportRows(9, 0, tenths));
        return path;
    }
    CliRun import(const std::string& path) const {
        return runCli({"--archive", archive_, "import", path});
    }
    std::vector<std::string> alarms() const { return testing_support::linesOf(alarms_); }

    CliHome home_;
    std::string archive_ = home_.path("archive.sqlite3");
    std::string alarms_ = home_.path("alarms.txt");
};

TEST_F(CliFoundAlarm, AnImportedExcursionRaisesTheAlarmCommandOnce) {
    // Above 8 °C from 9:20 to 9:50, found only in the file.
    const CliRun first = import(file("raport-1.txt", {50, 60, 85, 90, 95, 60}));
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_NE(first.err.find("„Lodówka”: w dzienniku znaleziono przekroczenie powyżej 8 °C od "
                             "2026-03-09T09:20 do 2026-03-09T09:50 (najwyżej 9.5 °C)"),
              std::string::npos)
        << first.err;
    // The command line waited for the command: its line is there.
    EXPECT_EQ(alarms(),
              std::vector<std::string>{"found 2026-03-09T09:20 2026-03-09T09:50 9.5 8 Lodówka"});

    // A later file shows the same excursion and more: nothing raised again.
    const CliRun second = import(file("raport-2.txt", {50, 60, 85, 90, 95, 60, 50}));
    EXPECT_EQ(second.code, 0) << second.err;
    EXPECT_EQ(second.err, "");
    EXPECT_EQ(alarms().size(), 1u);
}

TEST_F(CliFoundAlarm, AFileInsideTheLimitsRaisesNothing) {
    const CliRun run = import(file("raport.txt", {50, 60, 70}));
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    EXPECT_TRUE(alarms().empty());
}

// In UTC a local minute is the UTC second / 60: the cases read plainly.
struct InUtc {
    InUtc() {
        const char* zone = std::getenv("TZ");
        saved = zone ? std::optional<std::string>(zone) : std::nullopt;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
    }
    ~InUtc() {
        if (saved)
            ::setenv("TZ", saved->c_str(), 1);
        else
            ::unsetenv("TZ");
        ::tzset();
    }
    std::optional<std::string> saved;
};

TEST_F(CliFoundAlarm, LiveAlarmsAreListedWithTheExcursionsOnceAndTheWatchsShareWithTheFigures) {
    const InUtc utc;
    ASSERT_EQ(import(file("raport.txt", {50, 60, 85, 90, 95, 60})).code, 0);
    const WallMinute nine = minutesSinceEpoch(SampleTime{2026, 3, 9, 9, 0});
    {
        Archive archive(archive_);
        // Seen live while the samples show it too, and one at 10:30 no sample shows.
        AlarmRecord seen;
        seen.startUtc = (nine + 30) * 60;
        seen.endUtc = (nine + 50) * 60;
        seen.extremeTenths = 95;
        seen.limitTenths = 80;
        archive.addAlarm(seen);
        AlarmRecord unseen = seen;
        unseen.startUtc = (nine + 90) * 60;
        unseen.endUtc = (nine + 105) * 60;
        unseen.extremeTenths = 91;
        archive.addAlarm(unseen);
        // A live watch over half of the hour the samples span (9:00 to 9:59).
        const std::int64_t watch = archive.startWatchPeriod(kFirstRoom, nine * 60);
        archive.endWatchPeriod(watch, (nine + 30) * 60);
    }
    const CliRun listed = runCli({"--archive", archive_, "excursions"});
    EXPECT_EQ(listed.code, 0) << listed.err;
    EXPECT_EQ(listed.out,
              "start,end,minutes,extreme_c,limit_c,acknowledged_by,comment,action,status,"
              "corrected\r\n"
              "2026-03-09T09:20,2026-03-09T09:50,30,9.5,8,,,,inside,\r\n"
              "2026-03-09T10:30,2026-03-09T10:45,15,9.1,8,,,,live,\r\n");
    const CliRun stats = runCli({"--archive", archive_, "stats"});
    EXPECT_EQ(stats.code, 0) << stats.err;
    EXPECT_NE(stats.out.find("coverage\t100.00\nlive_watch\t50.00\n"), std::string::npos)
        << stats.out;
}

}  // namespace
}  // namespace kalorvis
