// A recorder that goes on logging: a sample every ten minutes of its clock,
// 399 at most, the oldest dropped (wrap) or none more taken (stop), the log
// start moving with the oldest sample kept. Expectations are the transfer's
// bytes written out by hand; new samples are the daily curve at their slot
// (from 14:40: slot 2 is 21.9, DB 00; slot 3 is 21.7, D9 00; slot 4 is 22.1,
// DD 00).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tools/recorder_model.h"

namespace kalorvis {
namespace {

using emu::LiveLog;
using emu::RecorderBehaviour;
using emu::RecorderModel;
using emu::WhenFull;
using Bytes = std::vector<std::uint8_t>;
using std::chrono::milliseconds;

constexpr std::uint8_t kLogCommand = 1;

// Two samples are already stored from 14:40 on 15 March, so the next one is slot 2, due after ten
// minutes of the recorder's clock. The year is given apart because the log start has none, and it
// decides whether February has a 29th.
RecorderBehaviour liveRecorder(int speed, WhenFull whenFull = WhenFull::Wrap) {
    RecorderBehaviour b;
    b.logStart = {3, 15, 14, 40};
    b.samples = {227, 226};
    b.live = LiveLog{true, speed, whenFull, 2026};
    return b;
}

// The transfer is month, day, hour and minute, one byte each, then the samples as words with the
// low byte first, then the closing word C4 09.
Bytes logOf(const RecorderModel& model) {
    return model.answer(kLogCommand).bytes();
}

struct ClockCase {
    const char* name;
    int speed;
    // Real time since the clock was started, not the recorder's own: at speed 600 one second of it
    // makes ten minutes of logging.
    milliseconds elapsed;
    int stored;
    Bytes transfer;
};

class RecorderLiveClockTest : public ::testing::TestWithParam<ClockCase> {};

TEST_P(RecorderLiveClockTest, LogsASampleEveryTenMinutesOfItsClock) {
    const ClockCase& c = GetParam();
    RecorderModel model(liveRecorder(c.speed));
    // The argument is the total time elapsed, not a step to add, and the result counts only the
    // samples logged by this call.
    EXPECT_EQ(model.runClock(c.elapsed), c.stored);
    EXPECT_EQ(logOf(model), c.transfer);
    // The clock only moves forward: the same time again logs nothing.
    EXPECT_EQ(model.runClock(c.elapsed), 0);
}

// The start and the two given samples, 227 (E3 00) and 226 (E2 00), without the closing word, so
// each tail has to bring C4 09 itself.
const Bytes kStart{0x03, 0x0F, 0x0E, 0x28, 0xE3, 0x00, 0xE2, 0x00};

Bytes withTail(Bytes tail) {
    Bytes bytes = kStart;
    bytes.insert(bytes.end(), tail.begin(), tail.end());
    return bytes;
}

// At speed 600, 3500 ms are 35 minutes of the recorder's clock, so three samples are due in one
// call, while 999 ms are 599.4 s and fall just short of the first.
INSTANTIATE_TEST_SUITE_P(
    Clock, RecorderLiveClockTest,
    ::testing::Values(ClockCase{"NothingBeforeTheFirstTenMinutes", 1, milliseconds(599'999), 0,
                                withTail({0xC4, 0x09})},
                      ClockCase{"FirstSampleAtTenMinutes", 1, milliseconds(600'000), 1,
                                withTail({0xDB, 0x00, 0xC4, 0x09})},
                      ClockCase{"Speed600IsASampleASecond", 600, milliseconds(1'000), 1,
                                withTail({0xDB, 0x00, 0xC4, 0x09})},
                      ClockCase{"Speed600JustShortOfTheSecond", 600, milliseconds(999), 0,
                                withTail({0xC4, 0x09})},
                      ClockCase{"SeveralDueAtOnceAreAllLogged", 600, milliseconds(3'500), 3,
                                withTail({0xDB, 0x00, 0xD9, 0x00, 0xDD, 0x00, 0xC4, 0x09})}),
    [](const ::testing::TestParamInfo<ClockCase>& param) { return std::string(param.param.name); });

TEST(RecorderLiveLog, WithoutLiveLoggingTheLogStaysAsGiven) {
    RecorderBehaviour b = liveRecorder(600);
    b.live.on = false;
    RecorderModel model(b);
    // A whole day at speed 600 would give plenty of samples; with logging off, the log keeps its
    // two.
    EXPECT_EQ(model.runClock(milliseconds(86'400'000)), 0);
    EXPECT_EQ(logOf(model), withTail({0xC4, 0x09}));
}

TEST(RecorderLiveLog, NextSampleFallsDueOnTheRealClock) {
    RecorderModel model(liveRecorder(7));
    // Ten minutes at seven times the pace: 85 714.3 ms, due at the next whole ms.
    EXPECT_EQ(model.nextSampleDue(), milliseconds(85'715));
    model.runClock(milliseconds(85'714));
    EXPECT_EQ(model.nextSampleDue(), milliseconds(85'715));
    model.runClock(milliseconds(85'715));
    // Two samples take 1 200 000 / 7 = 171 428.6 ms, rounded up once from the exact total. Adding
    // the rounded 85 715 twice would give 171 430 and drift further with each sample.
    EXPECT_EQ(model.nextSampleDue(), milliseconds(171'429));
}

// A full memory of 399 samples of 10.0 degrees starting at `start`.
RecorderModel fullMemory(emu::LogStart start, int year, WhenFull whenFull) {
    RecorderBehaviour b;
    b.logStart = start;
    // Equal old samples make the new ones easy to tell apart where the test looks at the values.
    b.samples.assign(emu::kMemorySamples, 100);
    b.live = LiveLog{true, 600, whenFull, year};
    return RecorderModel(b);
}

struct FullCase {
    const char* name;
    emu::LogStart start;
    int year;
    WhenFull whenFull;
    Bytes startBytes;  // month, day, hour, minute of the transfer afterwards
    // What runClock returns for one due sample: 1 when the memory wraps, 0 when it has stopped.
    int stored;
    std::size_t samples;
};

class RecorderFullMemoryTest : public ::testing::TestWithParam<FullCase> {};

TEST_P(RecorderFullMemoryTest, FullMemoryWrapsOrStops) {
    const FullCase& c = GetParam();
    RecorderModel model = fullMemory(c.start, c.year, c.whenFull);
    // One second at speed 600 makes exactly one sample due, so a wrap drops one sample and moves
    // the start by ten minutes.
    EXPECT_EQ(model.runClock(milliseconds(1'000)), c.stored);
    const Bytes bytes = logOf(model);
    // Four start bytes, two per sample and two for the closing word: 804 for 399 samples. It has
    // to hold before the first four bytes are cut out below.
    ASSERT_EQ(bytes.size(), 6 + 2 * c.samples);
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), c.startBytes);
    EXPECT_EQ(model.behaviour().samples.size(), c.samples);
}

// The starts are chosen so that ten minutes more carry over: 14:40 becomes 14:50 (0E 32), and
// 23:50 becomes midnight of the next day. After 28 February that day is the 29th (1D) in 2024 but
// 1 March in 2026.
INSTANTIATE_TEST_SUITE_P(Memory, RecorderFullMemoryTest,
                         ::testing::Values(FullCase{"WrapMovesTheStartTenMinutes",
                                                    {3, 15, 14, 40},
                                                    2026,
                                                    WhenFull::Wrap,
                                                    {0x03, 0x0F, 0x0E, 0x32},
                                                    1,
                                                    399},
                                           FullCase{"WrapStepsOntoTheLeapDay",
                                                    {2, 28, 23, 50},
                                                    2024,
                                                    WhenFull::Wrap,
                                                    {0x02, 0x1D, 0x00, 0x00},
                                                    1,
                                                    399},
                                           FullCase{"WrapStepsOverFebruaryInOtherYears",
                                                    {2, 28, 23, 50},
                                                    2026,
                                                    WhenFull::Wrap,
                                                    {0x03, 0x01, 0x00, 0x00},
                                                    1,
                                                    399},
                                           FullCase{"WrapStepsIntoTheNewYear",
                                                    {12, 31, 23, 50},
                                                    2026,
                                                    WhenFull::Wrap,
                                                    {0x01, 0x01, 0x00, 0x00},
                                                    1,
                                                    399},
                                           FullCase{"StopKeepsTheLogAsItIs",
                                                    {3, 15, 14, 40},
                                                    2026,
                                                    WhenFull::Stop,
                                                    {0x03, 0x0F, 0x0E, 0x28},
                                                    0,
                                                    399}),
                         [](const ::testing::TestParamInfo<FullCase>& param) {
                             return std::string(param.param.name);
                         });

TEST(RecorderLiveLog, WrapDropsTheOldestAndKeepsTheNewestInOrder) {
    RecorderModel model = fullMemory({3, 15, 14, 40}, 2026, WhenFull::Wrap);
    EXPECT_EQ(model.runClock(milliseconds(2'000)), 2);
    const std::vector<std::int16_t>& samples = model.behaviour().samples;
    ASSERT_EQ(samples.size(), 399u);
    // Two of the 399 old samples are gone, so the remaining 397 fill indexes 0 to 396 and the new
    // ones follow them.
    EXPECT_EQ(samples[396], 100);
    // Slots 399 and 400 of a log from 14:40: 09:10 and 09:20 three days on,
    // at 15.2 and 15.9 degrees.
    EXPECT_EQ(samples[397], 152);
    EXPECT_EQ(samples[398], 159);
    EXPECT_EQ(logOf(model).at(3), 0x00);  // 14:40 + 20 minutes: 15:00
    EXPECT_EQ(logOf(model).at(2), 0x0F);
}

// An empty memory logs its first sample at the log start; after 500 samples
// the memory holds the last 399 and the start lies 101 samples (16 h 50 min)
// later.
TEST(RecorderLiveLog, EmptyMemoryFillsThenWrapsOverALongRun) {
    RecorderBehaviour b;
    b.logStart = {1, 1, 0, 0};
    b.live = LiveLog{true, 600, WhenFull::Wrap, 2026};
    RecorderModel model(b);
    // The first sample falls due after ten minutes like later ones, yet it is slot 0: the start
    // stays at 00:00 and the word is 65 00, which is 10.1 degrees.
    EXPECT_EQ(model.runClock(milliseconds(1'000)), 1);
    EXPECT_EQ(logOf(model), (Bytes{0x01, 0x01, 0x00, 0x00, 0x65, 0x00, 0xC4, 0x09}));
    // 500 seconds are 500 samples in total, and one was logged by the call before.
    EXPECT_EQ(model.runClock(milliseconds(500'000)), 499);
    const Bytes bytes = logOf(model);
    ASSERT_EQ(bytes.size(), 6u + 2 * 399);
    // 101 dropped samples are 1010 minutes, so the start is 16:50, written as 10 32.
    EXPECT_EQ(Bytes(bytes.begin(), bytes.begin() + 4), (Bytes{0x01, 0x01, 0x10, 0x32}));
    // The curve is still asked with the first log start and the slot counted from there: 500
    // samples are slots 0 to 499, of which 101 to 499 remain.
    EXPECT_EQ(model.behaviour().samples.front(), emu::dailyCurveTenths(0, 101));
    EXPECT_EQ(model.behaviour().samples.back(), emu::dailyCurveTenths(0, 499));
}

TEST(RecorderLiveLog, StartedAgainTheClockCountsFromTheLastSample) {
    RecorderModel model(liveRecorder(600));
    EXPECT_EQ(model.runClock(milliseconds(5'000)), 5);
    // Setting the live log anew puts the elapsed time back to zero but keeps the seven samples.
    // Without that, 1000 ms would lie behind the 5000 already run and log nothing.
    model.setLiveLog(LiveLog{true, 600, WhenFull::Wrap, 2026});
    EXPECT_EQ(model.runClock(milliseconds(999)), 0);
    EXPECT_EQ(model.runClock(milliseconds(1'000)), 1);
    EXPECT_EQ(model.behaviour().samples.size(), 8u);
    // The eighth sample is slot 7: the slots go on through the restart. The first argument is the
    // log start in minutes of the day.
    EXPECT_EQ(model.behaviour().samples.back(), emu::dailyCurveTenths(14 * 60 + 40, 7));
}

// A freezer goes on with its own curve, below zero: from 14:40, slot 2 is
// -19.0 (42 FF) and slot 3 is -19.2 (40 FF), each word in two's complement.
TEST(RecorderLiveLog, AFreezerGoesOnWithItsOwnCurveBelowZero) {
    RecorderBehaviour b = liveRecorder(600);
    // The curve shapes new samples only, so the two given ones stay at 22.7 and 22.6. As a word,
    // -190 is FF42, sent low byte first as 42 FF.
    b.curve = emu::Curve::Freezer;
    RecorderModel model(b);
    EXPECT_EQ(model.runClock(milliseconds(2'000)), 2);
    EXPECT_EQ(logOf(model), (Bytes{0x03, 0x0F, 0x0E, 0x28, 0xE3, 0x00, 0xE2, 0x00, 0x42, 0xFF, 0x40,
                                   0xFF, 0xC4, 0x09}));
}

}  // namespace
}  // namespace kalorvis
