// kalorvis-archive download on a site of three rooms, each recorder an
// emulator on its own pseudo-terminal: a log goes to the room of its port
// and only there, --room takes the room's own port, and two adapters
// swapped are caught: the log is kept aside, named with the room it matches.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>

#include "archive/archive_messages.h"
#include "model/tenths.h"
#include "tests/cli/cli_fixture.h"
#include "tools/recorder_emulator.h"

namespace kalorvis {
namespace {

using testing_support::CliHome;
using testing_support::CliRun;
using testing_support::runCli;

// Twelve samples from 15 March 14:40, each room's own: a fridge near 5 °C,
// a freezer near -20 °C, a cold room near 3 °C.
emu::EmulatorOptions recorder(int base) {
    emu::EmulatorOptions options;
    options.logStart = {3, 15, 14, 40};
    for (int i = 0; i < 12; ++i) options.samples.push_back(static_cast<std::int16_t>(base + i % 4));
    options.paced = false;
    return options;
}

std::string csvOf(const std::vector<std::int16_t>& samples) {
    std::string text = "time,temperature_c\r\n";
    int minute = 14 * 60 + 40;
    for (const std::int16_t tenths : samples) {
        char line[64];
        std::snprintf(line, sizeof line, "2026-03-15T%02d:%02d,%s\r\n", minute / 60, minute % 60,
                      tenthsText(tenths).c_str());
        text += line;
        minute += 10;
    }
    return text;
}

class CliRoomsOnLines : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const int base : {50, -200, 30})
            recorders_.push_back(std::make_unique<emu::RecorderEmulator>(recorder(base)));
        for (auto& r : recorders_) r->start();
        std::filesystem::create_directories(home_.path("config/kalorvis"));
        std::ofstream(home_.settingsFile())
            << "[General]\nport=" << port(0) << "\n[site]\nroom=Lodówka\n";
        ASSERT_EQ(cli({"rooms", "add", "Mroźnia", "--port", port(1)}).code, 0);
        ASSERT_EQ(cli({"rooms", "add", "Chłodnia", "--port", port(2)}).code, 0);
    }
    const std::string& port(std::size_t i) const { return recorders_[i]->slavePath(); }
    CliRun cli(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--archive", archive_});
        return runCli(args);
    }
    std::string exportOf(const std::string& room) const {
        return cli({"--room", room, "export"}).out;
    }

    CliHome home_;
    std::string archive_ = home_.path("archive.sqlite3");
    std::vector<std::unique_ptr<emu::RecorderEmulator>> recorders_;
};

TEST_F(CliRoomsOnLines, EachLogGoesToTheRoomOfItsPortAndOnlyThere) {
    // By port, and by room with the room's own port.
    CliRun run = cli({"-v", "download", port(1)});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "Pobrano dziennik z portu " + port(1) +
                           " (pomiarów: 12) do pomieszczenia „Mroźnia”: nowe: 12, te same: 0, "
                           "sprzeczne: 0\n");
    run = cli({"--room", "Chłodnia", "download"});
    EXPECT_EQ(run.code, 0) << run.err;
    run = cli({"--room", "Lodówka", "download"});
    EXPECT_EQ(run.code, 0) << run.err;
    // Again: the same samples, nothing new and no conflict.
    for (std::size_t i = 0; i < 3; ++i) ASSERT_EQ(cli({"download", port(i)}).code, 0);

    EXPECT_EQ(exportOf("Lodówka"), csvOf(recorder(50).samples));
    EXPECT_EQ(exportOf("Mroźnia"), csvOf(recorder(-200).samples));
    EXPECT_EQ(exportOf("Chłodnia"), csvOf(recorder(30).samples));
    for (const char* room : {"Lodówka", "Mroźnia", "Chłodnia"})
        EXPECT_EQ(cli({"--room", room, "conflicts"}).out,
                  "time,temperature_c,source,name,added_utc\r\n")
            << room;
    EXPECT_EQ(cli({"rooms"}).out, "Lodówka\t" + port(0) + "\t12\nMroźnia\t" + port(1) +
                                      "\t12\nChłodnia\t" + port(2) + "\t12\n");
    for (std::size_t i = 0; i < 3; ++i) EXPECT_EQ(recorders_[i]->counters().downloads, 2);
}

TEST_F(CliRoomsOnLines, SwappedAdaptersAreCaughtAndTheLogKeptAside) {
    for (std::size_t i = 0; i < 3; ++i) ASSERT_EQ(cli({"download", port(i)}).code, 0);
    // The freezer's and the cold room's adapters swapped.
    ASSERT_EQ(cli({"rooms", "set", "Mroźnia", "--port", ""}).code, 0);
    ASSERT_EQ(cli({"rooms", "set", "Chłodnia", "--port", port(1)}).code, 0);
    ASSERT_EQ(cli({"rooms", "set", "Mroźnia", "--port", port(2)}).code, 0);

    const CliRun run = cli({"download", port(1)});
    EXPECT_EQ(run.code, 1);
    EXPECT_TRUE(run.err.starts_with("kalorvis-archive: " + heldAsideText(std::string("Mroźnia"))))
        << run.err;
    const CliRun held = cli({"held"});
    const std::string id = held.out.substr(0, held.out.find('\t'));
    EXPECT_TRUE(run.err.ends_with(" Polecenie: kalorvis-archive --room NAZWA assign " + id + ".\n"))
        << run.err;
    // Nothing merged: each room still its own recorder's samples.
    EXPECT_EQ(exportOf("Chłodnia"), csvOf(recorder(30).samples));
    EXPECT_EQ(exportOf("Mroźnia"), csvOf(recorder(-200).samples));
    ASSERT_EQ(std::count(held.out.begin(), held.out.end(), '\n'), 1) << held.out;
    EXPECT_TRUE(held.out.ends_with("\tMroźnia\n")) << held.out;
}

}  // namespace
}  // namespace kalorvis
