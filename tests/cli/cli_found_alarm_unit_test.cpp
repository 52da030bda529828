// kalorvis-archive import (as a cron job runs it): an excursion the file
// shows that no live alarm saw raises the alarm command once, and is told on
// standard error.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/cli/cli_fixture.h"
#include "tests/support/archive_fixtures.h"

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
        std::ofstream(script) << "#!/bin/sh\nprintf '%s %s %s %s %s %s\\n' \"$KALORVIS_EVENT\" "
                                 "\"$KALORVIS_SINCE\" \"$KALORVIS_UNTIL\" "
                                 "\"$KALORVIS_TEMPERATURE\" \"$KALORVIS_LIMIT\" "
                                 "\"$KALORVIS_ROOM\" >> "
                              << alarms_ << "\n";
        ::chmod(script.c_str(), 0700);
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
    std::vector<std::string> alarms() const {
        std::ifstream in(alarms_);
        std::vector<std::string> lines;
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return lines;
    }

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

}  // namespace
}  // namespace kalorvis
