// kalorvis-archive download against the emulator: an excursion its log shows
// that no live alarm saw, and samples lost before it (the recorder's memory
// wrapped), raise the alarm command once each.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/cli/cli_fixture.h"
#include "tests/support/stand_in_alarm_command.h"
#include "tools/emulator_cli.h"
#include "tools/recorder_emulator.h"

namespace kalorvis {
namespace {

using testing_support::CliHome;
using testing_support::CliRun;
using testing_support::runCli;

emu::EmulatorOptions recorder(emu::LogStart start, std::vector<std::int16_t> samples) {
    emu::EmulatorOptions options;
    options.logStart = start;
    options.samples = std::move(samples);
    options.paced = false;
    return options;
}

class CliFoundDownload : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string script = home_.path("alarm.sh");
        // Only the event and the times: the log's year follows today's date.
        testing_support::writeStandInAlarmCommand(
            script, alarms_,
            {"$KALORVIS_EVENT", "${KALORVIS_SINCE#*-}", "${KALORVIS_UNTIL#*-}",
             "$KALORVIS_TEMPERATURE"});
        std::filesystem::create_directories(
            std::filesystem::path(home_.settingsFile()).parent_path());
        std::ofstream(home_.settingsFile())
            << "[General]\nport=/dev/ttyUSB0\n\n[limits]\nupper=8\n\n[alarm]\ncommand=" << script
            << "\n";
    }
    CliRun download(emu::RecorderEmulator& emulator) const {
        return runCli({"--archive", archive_, "download", emulator.slavePath()});
    }
    std::vector<std::string> alarms() const { return testing_support::linesOf(alarms_); }

    CliHome home_;
    std::string archive_ = home_.path("archive.sqlite3");
    std::string alarms_ = home_.path("alarms.txt");
};

TEST_F(CliFoundDownload, AnExcursionInTheLogIsRaisedOnce) {
    emu::RecorderEmulator emulator(recorder({3, 9, 9, 0}, {50, 95, 96, 97, 60}));
    emulator.start();
    const CliRun first = download(emulator);
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_NE(first.err.find("znaleziono przekroczenie powyżej 8 °C"), std::string::npos)
        << first.err;
    EXPECT_EQ(alarms(), std::vector<std::string>{"found 03-09T09:10 03-09T09:40 9.7"});
    const CliRun again = download(emulator);
    EXPECT_EQ(again.code, 0) << again.err;
    EXPECT_EQ(again.err, "");
    EXPECT_EQ(alarms().size(), 1u);
}

TEST_F(CliFoundDownload, SamplesLostBeforeTheLogAreSaid) {
    {
        emu::RecorderEmulator before(recorder({3, 9, 6, 0}, {50, 51, 52}));
        before.start();
        EXPECT_EQ(download(before).code, 0);
    }
    // Read again only once its memory had wrapped: the log now starts at 9:00.
    emu::RecorderEmulator wrapped(recorder({3, 9, 9, 0}, {50, 51}));
    wrapped.start();
    const CliRun run = download(wrapped);
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_NE(run.err.find("pomiary utracone"), std::string::npos) << run.err;
    EXPECT_EQ(alarms(), std::vector<std::string>{"lost 03-09T06:30 03-09T08:50 "});
}

}  // namespace
}  // namespace kalorvis
