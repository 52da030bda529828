// The fake recorder delivers the recorder model's answers on virtual time:
// the right bytes, not a millisecond early, and the faults as the emulator
// shows them (the line failing after a hang-up, unasked bursts).
#include "tests/support/fake_recorder.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/com_error.h"

namespace kalorvis::testing_support {
namespace {

using emu::Fault;
using Bytes = std::vector<std::uint8_t>;

struct Rig {
    Rig() { line.open(); }
    void send(std::uint8_t command) { line.write(&command, 1); }
    Bytes received() {
        Bytes bytes(line.inputCount());
        line.read(bytes.data(), bytes.size());
        return bytes;
    }

    VirtualTime time;
    FakeSerialLine line;
    FakeRecorder recorder{time, line};
};

struct DeliveryCase {
    const char* name;
    Fault fault;
    std::uint8_t command;
    std::int64_t arrivesAtMs;
    Bytes bytes;  // empty: nothing ever arrives
};

class FakeRecorderDeliveryTest : public ::testing::TestWithParam<DeliveryCase> {};

TEST_P(FakeRecorderDeliveryTest, DeliversTheModelsAnswerOnTime) {
    const DeliveryCase& c = GetParam();
    Rig rig;
    rig.recorder.setFault(c.fault);
    rig.send(c.command);
    rig.time.advanceTo(c.arrivesAtMs - 1);
    EXPECT_EQ(rig.line.inputCount(), 0u);
    rig.time.advanceTo(c.arrivesAtMs);
    EXPECT_EQ(rig.received(), c.bytes);
    rig.time.advanceBy(10000);
    EXPECT_EQ(rig.line.inputCount(), 0u);
}

// The fake's recorder: 27.0 degrees live (0E 01), a log from 15 March, 14:40
// with 22.7 and 22.6; replies after 5 ms (acknowledgement), 300 ms
// (temperature) and 200 ms (log).
INSTANTIATE_TEST_SUITE_P(
    Answers, FakeRecorderDeliveryTest,
    ::testing::Values(DeliveryCase{"Greeting", Fault::None, 3, 5, {0x03, 0x00}},
                      DeliveryCase{"Measure", Fault::None, 2, 300, {0x0E, 0x01}},
                      DeliveryCase{"Log",
                                   Fault::None,
                                   1,
                                   200,
                                   {0x03, 0x0F, 0x0E, 0x28, 0xE3, 0x00, 0xE2, 0x00, 0xC4, 0x09}},
                      DeliveryCase{"UnknownCommand", Fault::None, 7, 5, {}},
                      DeliveryCase{"SilentGreeting", Fault::Silent, 3, 5, {}},
                      DeliveryCase{"NoAck", Fault::NoAck, 3, 5, {0x03, 0x01}},
                      DeliveryCase{"ShortMeasure", Fault::Short, 2, 300, {0x0E}},
                      DeliveryCase{"LateGreeting", Fault::Late, 3, 1205, {0x03, 0x00}},
                      DeliveryCase{"LateLog",
                                   Fault::Late,
                                   1,
                                   1400,
                                   {0x03, 0x0F, 0x0E, 0x28, 0xE3, 0x00, 0xE2, 0x00, 0xC4, 0x09}}),
    [](const ::testing::TestParamInfo<DeliveryCase>& param) {
        return std::string(param.param.name);
    });

TEST(FakeRecorder, HangUpDuringTheLogDeliversHalfThenTheLineFails) {
    Rig rig;
    rig.recorder.setFault(Fault::HangupDuringLog);
    rig.send(1);
    rig.time.advanceBy(199);
    const std::uint8_t hello = 3;
    EXPECT_NO_THROW(rig.line.write(&hello, 1));
    rig.time.advanceBy(1);
    EXPECT_EQ(rig.line.inputCount(), 5u);
    std::uint8_t buffer[16];
    EXPECT_THROW(rig.line.read(buffer, sizeof buffer), ComError);
    EXPECT_THROW(rig.line.write(&hello, 1), ComError);
    EXPECT_THROW(rig.line.clear(true, true), ComError);
}

TEST(FakeRecorder, GarbageComesEverySecondUntilTheFaultEnds) {
    Rig rig;
    rig.recorder.setFault(Fault::Garbage);
    rig.time.advanceBy(999);
    EXPECT_EQ(rig.line.inputCount(), 0u);
    rig.time.advanceBy(1);
    const Bytes first = rig.received();
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(first.front(), 0x09);
    rig.time.advanceBy(1000);
    EXPECT_EQ(rig.received().size(), first.size());

    rig.recorder.setFault(Fault::None);
    rig.time.advanceBy(5000);
    EXPECT_EQ(rig.line.inputCount(), 0u);
    rig.recorder.setFault(Fault::Garbage);  // starts again, a second later
    rig.time.advanceBy(1000);
    EXPECT_EQ(rig.received().size(), first.size());
}

TEST(FakeRecorder, TestBytesReplaceTheModelsReply) {
    Rig rig;
    rig.recorder.ackReply = Bytes{0x04, 0x00};
    rig.recorder.temperatureReply = Bytes{};
    rig.send(3);
    rig.send(2);
    rig.time.advanceBy(1000);
    EXPECT_EQ(rig.received(), (Bytes{0x04, 0x00}));
    rig.recorder.setTemperature(-242);  // back to the model
    rig.send(2);
    rig.time.advanceBy(1000);
    EXPECT_EQ(rig.received(), (Bytes{0x0E, 0xFF}));
}

// Live logging on virtual time: at 600 times the pace two samples are due
// after two seconds (21.9 and 21.7 degrees, the daily curve continued), and
// the log sent then holds them.
TEST(FakeRecorder, LogsLiveOnVirtualTime) {
    Rig rig;
    rig.recorder.logLive({true, 600, emu::WhenFull::Wrap, 2026});
    rig.time.advanceBy(2000);
    rig.send(1);
    rig.time.advanceBy(200);
    EXPECT_EQ(rig.received(), (Bytes{0x03, 0x0F, 0x0E, 0x28, 0xE3, 0x00, 0xE2, 0x00, 0xDB, 0x00,
                                     0xD9, 0x00, 0xC4, 0x09}));
    rig.recorder.logLive({});  // off: the clock stops
    rig.time.advanceBy(60000);
    EXPECT_EQ(rig.recorder.model().behaviour().samples.size(), 4u);
}

}  // namespace
}  // namespace kalorvis::testing_support
