// The recorder model, which both the emulator and the fake recorder speak,
// against bytes written out by hand from the protocol: commands 1 (log),
// 2 (measure), 3 (greeting); words low byte first; the acknowledgement 03 00;
// the log as month, day, hour, minute, the samples and the terminator C4 09.
#include "tools/recorder_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace kalorvis {
namespace {

using emu::Answer;
using emu::Fault;
using emu::Piece;
using emu::RecorderBehaviour;
using emu::RecorderModel;
using emu::Reply;
using Bytes = std::vector<std::uint8_t>;
using std::chrono::milliseconds;

// -5.3 degrees live; a log from 15 March, 14:40 with 22.7 and 22.6.
RecorderBehaviour behaviour(Fault fault = Fault::None) {
    RecorderBehaviour b;
    // As a 16-bit word -53 is FFCB, which goes out as CB FF.
    b.temperatureTenths = -53;
    b.logStart = {3, 15, 14, 40};
    b.samples = {227, 226};
    b.fault = fault;
    // Set whatever the fault is, though only the Late cases expect a delay.
    b.lateBy = milliseconds(1200);
    return b;
}

const Bytes kAck{0x03, 0x00};
const Bytes kMinus53{0xCB, 0xFF};
// Ten bytes: four for the start, two for each of the two samples, two for the terminator. The half
// sent before a hang-up is therefore five bytes.
const Bytes kLog{0x03, 0x0F, 0x0E, 0x28, 0xE3, 0x00, 0xE2, 0x00, 0xC4, 0x09};

// The expected reply names what the command asked for, even when the fault then sends nothing.
// Each piece pairs a delay with its bytes, so a case fixes when the answer comes as well as what
// it says.
struct AnswerCase {
    const char* name;
    Fault fault;
    std::uint8_t command;
    Reply reply;
    std::vector<Piece> pieces;
    bool hangUpAfter = false;
};

class RecorderModelAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

TEST_P(RecorderModelAnswerTest, AnswersAsTheProtocolAndTheFaultSay) {
    const AnswerCase& c = GetParam();
    const Answer answer = RecorderModel(behaviour(c.fault)).answer(c.command);
    EXPECT_EQ(answer.reply, c.reply);
    EXPECT_EQ(answer.pieces, c.pieces);
    EXPECT_EQ(answer.hangUpAfter, c.hangUpAfter);
}

const milliseconds kNow{0};
// Must match the lateBy set in behaviour().
const milliseconds kLate{1200};

// Bytes that are no command give Unknown and no pieces. NoAck sends 03 01, so a host that checked
// just the first byte would take it for the acknowledgement 03 00. Short sends a single byte, less
// than one word. HangupDuringLog cuts after E3, the low byte of the first sample, and leaves the
// greeting whole.
INSTANTIATE_TEST_SUITE_P(
    Commands, RecorderModelAnswerTest,
    ::testing::Values(
        AnswerCase{"Greeting", Fault::None, 3, Reply::Ack, {{kNow, kAck}}},
        AnswerCase{"Measure", Fault::None, 2, Reply::Temperature, {{kNow, kMinus53}}},
        AnswerCase{"Log", Fault::None, 1, Reply::Log, {{kNow, kLog}}},
        AnswerCase{"ZeroIsNoCommand", Fault::None, 0, Reply::Unknown, {}},
        AnswerCase{"FourIsNoCommand", Fault::None, 4, Reply::Unknown, {}},
        AnswerCase{"TabIsNoCommand", Fault::None, 9, Reply::Unknown, {}},
        AnswerCase{"FFIsNoCommand", Fault::None, 0xFF, Reply::Unknown, {}},
        AnswerCase{"SilentGreeting", Fault::Silent, 3, Reply::Ack, {}},
        AnswerCase{"SilentMeasure", Fault::Silent, 2, Reply::Temperature, {}},
        AnswerCase{"SilentLog", Fault::Silent, 1, Reply::Log, {}},
        AnswerCase{
            "NoAckDiffersOnlyInTheHighByte", Fault::NoAck, 3, Reply::Ack, {{kNow, {0x03, 0x01}}}},
        AnswerCase{"NoAckStillMeasures", Fault::NoAck, 2, Reply::Temperature, {{kNow, kMinus53}}},
        AnswerCase{"NoAckStillSendsTheLog", Fault::NoAck, 1, Reply::Log, {{kNow, kLog}}},
        AnswerCase{"ShortGreeting", Fault::Short, 3, Reply::Ack, {{kNow, {0x03}}}},
        AnswerCase{"ShortMeasure", Fault::Short, 2, Reply::Temperature, {{kNow, {0xCB}}}},
        AnswerCase{"ShortLog", Fault::Short, 1, Reply::Log, {{kNow, {0x03}}}},
        AnswerCase{"LateGreeting", Fault::Late, 3, Reply::Ack, {{kLate, kAck}}},
        AnswerCase{"LateLog", Fault::Late, 1, Reply::Log, {{kLate, kLog}}},
        AnswerCase{"HangupSendsHalfTheLog",
                   Fault::HangupDuringLog,
                   1,
                   Reply::Log,
                   {{kNow, {0x03, 0x0F, 0x0E, 0x28, 0xE3}}},
                   true},
        AnswerCase{
            "HangupLeavesTheGreetingAlone", Fault::HangupDuringLog, 3, Reply::Ack, {{kNow, kAck}}},
        AnswerCase{"GarbageLeavesTheAnswersAlone",
                   Fault::Garbage,
                   2,
                   Reply::Temperature,
                   {{kNow, kMinus53}}}),
    [](const ::testing::TestParamInfo<AnswerCase>& param) {
        return std::string(param.param.name);
    });

struct TransferCase {
    const char* name;
    emu::LogStart start;
    std::vector<std::int16_t> samples;
    Bytes expected;
};

class RecorderModelTransferTest : public ::testing::TestWithParam<TransferCase> {};

TEST_P(RecorderModelTransferTest, SpellsTheLogByteByByte) {
    const TransferCase& c = GetParam();
    // Starts from the usual behaviour and swaps only the start and the samples, so the fault stays
    // None and the transfer is complete.
    RecorderBehaviour b = behaviour();
    b.logStart = c.start;
    b.samples = c.samples;
    EXPECT_EQ(RecorderModel(b).answer(1).bytes(), c.expected);
}

// Negative words are two's complement: -242 is FF0E and goes out as 0E FF, -32768 as 00 80. In the
// last case 265 gives 09 01, 0x0900 gives 00 09 and 2499 gives C3 09, one below the terminator's
// word 2500. Byte 09 alone therefore cannot mark the end of a log.
INSTANTIATE_TEST_SUITE_P(
    Logs, RecorderModelTransferTest,
    ::testing::Values(TransferCase{"EmptyLogIsDateTimeAndTerminator",
                                   {5, 20, 8, 0},
                                   {},
                                   {0x05, 0x14, 0x08, 0x00, 0xC4, 0x09}},
                      // Signed words low byte first, the word range's ends, and the words
                      // that put a TAB (or a C4 09 pair) inside the transfer.
                      TransferCase{"SignedWordsLowByteFirst",
                                   {12, 31, 23, 50},
                                   {-242, -1, -32768, 32767, 0, 256},
                                   {0x0C, 0x1F, 0x17, 0x32, 0x0E, 0xFF, 0xFF, 0xFF, 0x00, 0x80,
                                    0xFF, 0x7F, 0x00, 0x00, 0x00, 0x01, 0xC4, 0x09}},
                      TransferCase{"TabsBeforeTheEnd",
                                   {9, 9, 9, 0},
                                   {265, 0x0900, 2499},
                                   {0x09, 0x09, 0x09, 0x00, 0x09, 0x01, 0x00, 0x09, 0xC3, 0x09,
                                    0xC4, 0x09}}),
    [](const ::testing::TestParamInfo<TransferCase>& param) {
        return std::string(param.param.name);
    });

TEST(RecorderModel, MeasuresTheTemperatureItHoldsNow) {
    RecorderModel model(behaviour());
    model.setTemperatureTenths(265);
    EXPECT_EQ(model.answer(2).bytes(), (Bytes{0x09, 0x01}));
    // Zero is a real reading and still goes out as two bytes.
    model.setTemperatureTenths(0);
    EXPECT_EQ(model.answer(2).bytes(), (Bytes{0x00, 0x00}));
    EXPECT_EQ(model.answer(1).bytes(), kLog);  // the log is not the live value
}

// The fault is looked up at each command: the same model is mute, then answers in full once the
// fault is cleared, with nothing left over from the command it ignored.
TEST(RecorderModel, FaultCanChangeBetweenCommands) {
    RecorderModel model(behaviour());
    model.setFault(Fault::Silent);
    EXPECT_TRUE(model.answer(3).pieces.empty());
    model.setFault(Fault::None);
    EXPECT_EQ(model.answer(3).bytes(), kAck);
}

TEST(RecorderModel, OnlyTheGarbageFaultSendsUnasked) {
    // These faults spoil answers but wait to be asked. Garbage alone makes the model speak by
    // itself, at the pace set in garbageEvery.
    for (const Fault fault : {Fault::None, Fault::Silent, Fault::NoAck, Fault::Short, Fault::Late,
                              Fault::HangupDuringLog}) {
        EXPECT_FALSE(RecorderModel(behaviour(fault)).sendsUnasked());
    }
    RecorderBehaviour b = behaviour(Fault::Garbage);
    b.garbageEvery = milliseconds(25);
    const RecorderModel model(b);
    EXPECT_TRUE(model.sendsUnasked());
    EXPECT_EQ(model.unaskedEvery(), milliseconds(25));
}

// Unasked bursts start with the event character, so every one of them
// raises the event with no transfer asked for, and none holds the
// terminator's bytes, so none could end a transfer under way either.
TEST(RecorderModel, UnaskedBurstsRaiseTheEventButNeverEndATransfer) {
    const RecorderModel model(behaviour(Fault::Garbage));
    // A burst is asked for by its number, so 200 of them can be checked without running a clock.
    for (int n = 0; n < 200; ++n) {
        const Bytes burst = model.unaskedBurst(n);
        // Calling front() on an empty burst would be undefined, so the test must stop here.
        ASSERT_FALSE(burst.empty()) << n;
        EXPECT_EQ(burst.front(), 0x09) << n;
        // Compares neighbouring bytes. With i + 1 on the left, a one-byte burst has no pair to
        // check and the unsigned size is never taken below zero.
        for (std::size_t i = 0; i + 1 < burst.size(); ++i) {
            EXPECT_FALSE(burst[i] == 0xC4 && burst[i + 1] == 0x09) << n;
        }
    }
    EXPECT_NE(model.unaskedBurst(0), model.unaskedBurst(1));
}

// The standard day is the one every test and script has known: a few of its
// samples from midnight (8.0 at its coolest, 22.2 at its warmest) and from
// 14:40.
TEST(RecorderModelCurve, TheStandardDayIsUnchanged) {
    const std::pair<long, std::int16_t> fromMidnight[] = {{0, 101}, {1, 101},  {17, 78},
                                                          {18, 78}, {90, 222}, {143, 100}};
    for (const auto& [slot, tenths] : fromMidnight) {
        EXPECT_EQ(emu::dailyCurveTenths(0, slot), tenths) << slot;
        EXPECT_EQ(emu::dailyCurveTenths(0, slot, emu::Curve::Standard), tenths) << slot;
    }
    EXPECT_EQ(emu::dailyCurve(3, {3, 15, 14, 40}), (std::vector<std::int16_t>{220, 223, 219}));
}

// Whatever the hour a log starts and however long it runs, a fridge, a freezer
// and a cold room each stay in their own band, and no two bands meet: any
// one sample tells the room. Each swings over the day within its band.
TEST(RecorderModelCurve, EachRoomStaysInABandOfItsOwn) {
    const emu::Curve rooms[] = {emu::Curve::Fridge, emu::Curve::Freezer, emu::Curve::ColdRoom};
    std::vector<emu::CurveBand> bands;
    for (const emu::Curve curve : rooms) {
        const emu::CurveBand band = emu::curveBand(curve);
        std::int16_t lowest = band.highestTenths;
        std::int16_t highest = band.lowestTenths;
        for (int start = 0; start < 24 * 60; start += 10) {
            for (long slot = 0; slot < 3 * 144; ++slot) {
                const std::int16_t tenths = emu::dailyCurveTenths(start, slot, curve);
                ASSERT_GE(tenths, band.lowestTenths) << start << " " << slot;
                ASSERT_LE(tenths, band.highestTenths) << start << " " << slot;
                lowest = std::min(lowest, tenths);
                highest = std::max(highest, tenths);
            }
        }
        EXPECT_GE(highest - lowest, 10) << "a day that barely moves";
        EXPECT_GT(band.middleTenths, band.lowestTenths);
        EXPECT_LT(band.middleTenths, band.highestTenths);
        for (const emu::CurveBand& other : bands) {
            EXPECT_TRUE(band.highestTenths < other.lowestTenths ||
                        other.highestTenths < band.lowestTenths);
        }
        bands.push_back(band);
    }
    EXPECT_EQ(emu::curveBand(emu::Curve::Fridge).middleTenths, 50);
    EXPECT_EQ(emu::curveBand(emu::Curve::Freezer).middleTenths, -200);
    EXPECT_EQ(emu::curveBand(emu::Curve::ColdRoom).middleTenths, 30);
}

TEST(RecorderModelCurve, UseCurveMakesARecorderOfThatRoom) {
    RecorderBehaviour b;
    b.logStart = {1, 31, 23, 50};
    emu::useCurve(b, emu::Curve::Freezer, 5);
    EXPECT_EQ(b.curve, emu::Curve::Freezer);
    EXPECT_EQ(b.temperatureTenths, -200);
    EXPECT_EQ(b.samples, emu::dailyCurve(5, b.logStart, emu::Curve::Freezer));
    EXPECT_EQ(b.samples.size(), 5u);
}

}  // namespace
}  // namespace kalorvis
