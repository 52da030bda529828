// Three emulators in three rooms at once, a fridge, a freezer and a cold
// room, each on its own terminal at the recorder's pace: the program's own
// fetch and decoder read three logs that tell the rooms apart, the freezer's
// below zero, and the statistics window's figures of each lie in its room's
// band.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "device/log_fetch.h"
#include "device/log_transfer.h"
#include "model/device_state.h"
#include "model/tenths.h"
#include "platform/com_port.h"
#include "report/statistics.h"
#include "tests/support/thread_dispatcher.h"
#include "tools/recorder_emulator.h"

namespace kalorvis {
namespace {

using emu::Curve;

struct Room {
    Curve curve;
    emu::RecorderEmulator emulator;
    testing_support::QueuedUiDispatcher ui;
    ComPort port;
    FetchedLog log;
    std::string error;

    static emu::EmulatorOptions options(Curve curve) {
        emu::EmulatorOptions o;
        o.logStart = {1, 31, 22, 30};  // over midnight
        emu::useCurve(o, curve, 144);
        return o;
    }
    explicit Room(Curve c) : curve(c), emulator(options(c)), port(emulator.slavePath(), ui) {
        emulator.start();
        port.open();
    }
};

TEST(EmulatorRooms, ThreeCurvesGiveThreeLogsThatTellTheRoomsApart) {
    std::array<std::unique_ptr<Room>, 3> rooms = {std::make_unique<Room>(Curve::Fridge),
                                                  std::make_unique<Room>(Curve::Freezer),
                                                  std::make_unique<Room>(Curve::ColdRoom)};
    // All three lines busy at the same time, as a site's downloads are.
    std::vector<std::thread> fetches;
    for (auto& room : rooms) {
        fetches.emplace_back([&room] {
            try {
                SystemFetchTime time;
                room->log = fetchLog(room->port, time);
            } catch (const LogFetchError& e) {
                room->error = e.what();
            }
        });
    }
    for (std::thread& fetch : fetches) fetch.join();

    std::vector<std::vector<std::int16_t>> logs;
    for (const auto& room : rooms) {
        ASSERT_EQ(room->error, "");
        const LogTransfer& transfer = room->log.transfer;
        EXPECT_EQ(transfer.month, 1);
        EXPECT_EQ(transfer.day, 31);
        EXPECT_EQ(transfer.hour, 22);
        EXPECT_EQ(transfer.minute, 30);
        const emu::LogStart start{1, 31, 22, 30};
        EXPECT_EQ(transfer.samples, emu::dailyCurve(144, start, room->curve));

        const emu::CurveBand band = emu::curveBand(room->curve);
        DeviceState state;
        applyLogTransfer(transfer, state);
        state.LogReady = true;
        ASSERT_TRUE(computeStatistics(state));
        EXPECT_GE(state.MinTemp, tenthsToTemperature(band.lowestTenths));
        EXPECT_LE(state.MaxTemp, tenthsToTemperature(band.highestTenths));
        EXPECT_LT(state.MinTemp, state.MaxTemp);
        logs.push_back(transfer.samples);
    }
    // No sample of one room's log is a value another room's log holds.
    for (std::size_t a = 0; a < logs.size(); ++a) {
        for (std::size_t b = a + 1; b < logs.size(); ++b) {
            for (const std::int16_t value : logs[a]) {
                EXPECT_EQ(std::count(logs[b].begin(), logs[b].end(), value), 0)
                    << "rooms " << a << " and " << b << " share " << value;
            }
        }
    }
    // The freezer's words came through as the recorder spells them: negative.
    EXPECT_LT(*std::max_element(logs[1].begin(), logs[1].end()), -150);
    EXPECT_GT(*std::min_element(logs[0].begin(), logs[0].end()), 0);
    EXPECT_GT(*std::min_element(logs[2].begin(), logs[2].end()), 0);
}

}  // namespace
}  // namespace kalorvis
