/*
 * Runs RecorderEmulator against a real ComPort over a pseudo-terminal and compares the replies
 * byte for byte. Command 3 is the greeting, 2 a measurement and 1 the log download; words travel
 * low byte first, and a log ends with the bytes C4 09. EmulatorLine starts the emulator before it
 * opens the port on its terminal. Tests then send a command, wait on the emulator's counters when
 * they need to know it was taken in, and collect what arrives, with fault modes changing or
 * holding back the replies.
 */
#include "tools/recorder_emulator.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "platform/com_error.h"
#include "platform/com_port.h"
#include "tests/support/poll_until.h"
#include "tests/support/thread_dispatcher.h"

namespace kalorvis {
namespace {

using emu::EmulatorOptions;
using emu::Fault;
using emu::RecorderEmulator;
using testing_support::pollUntil;
using testing_support::QueuedUiDispatcher;
using Bytes = std::vector<std::uint8_t>;
using std::chrono::milliseconds;

// The defaults give known bytes: -53 is 0xFFCB as a 16-bit word, sent as CB FF, and 227 and 226
// are sent as E3 00 and E2 00. The fault timings are set for each mode but matter only to the
// modes that use them.
EmulatorOptions fastOptions(Fault fault = Fault::None) {
    EmulatorOptions options;
    options.temperatureTenths = -53;
    options.logStart = {3, 15, 14, 40};
    options.samples = {227, 226};
    options.paced = false;
    options.fault = fault;
    options.lateBy = milliseconds(1200);
    options.garbageEvery = milliseconds(100);
    return options;
}

// The program's side of the line: a ComPort on the emulator's terminal.
class EmulatorLine {
  public:
    // The emulator has to be running before the port opens. A failure to open leaves the
    // constructor as a ComError and fails the test.
    explicit EmulatorLine(EmulatorOptions options) : emulator_(std::move(options)) {
        emulator_.start();
        port_.open();
    }

    void send(std::uint8_t command) { port_.write(&command, 1); }

    // Collects what arrives until count bytes have come or the deadline ends.
    Bytes collect(std::size_t count, milliseconds deadline = milliseconds(5000)) {
        // A timeout is not reported: the caller gets whatever came and finds the shortfall by
        // comparing. The result can also be longer than count, because each read takes up to 1024
        // bytes.
        Bytes got;
        pollUntil(
            [&] {
                std::uint8_t buffer[1024];
                const std::size_t n = port_.read(buffer, sizeof buffer);
                got.insert(got.end(), buffer, buffer + n);
                return got.size() >= count;
            },
            deadline);
        return got;
    }

    RecorderEmulator& emulator() { return emulator_; }
    ComPort& port() { return port_; }

  private:
    // The order of these members matters. port_ is built from emulator_ and ui_, so it comes last
    // and is destroyed first, while both still exist.
    RecorderEmulator emulator_;
    QueuedUiDispatcher ui_;
    ComPort port_{emulator_.slavePath(), ui_};
};

TEST(RecorderEmulator, AnswersGreetingMeasureAndLogByteExact) {
    EmulatorLine line(fastOptions());
    line.send(3);
    EXPECT_EQ(line.collect(2), (Bytes{0x03, 0x00}));
    line.send(2);
    EXPECT_EQ(line.collect(2), (Bytes{0xCB, 0xFF}));
    line.send(1);
    // The first four bytes are month 3, day 15, 14 hours and 40 minutes; then come the two samples
    // and the terminator.
    EXPECT_EQ(line.collect(10),
              (Bytes{0x03, 0x0F, 0x0E, 0x28, 0xE3, 0x00, 0xE2, 0x00, 0xC4, 0x09}));

    const auto counts = line.emulator().counters();
    EXPECT_EQ(counts.greetings, 1);
    EXPECT_EQ(counts.measures, 1);
    EXPECT_EQ(counts.downloads, 1);
    // Two bytes for the greeting, two for the measurement and ten for the log.
    EXPECT_EQ(counts.bytesSent, 14u);
}

TEST(RecorderEmulator, UnknownCommandIsCountedAndUnanswered) {
    EmulatorLine line(fastOptions());
    line.send(7);
    ASSERT_TRUE(
        line.emulator().waitFor([](const auto& c) { return c.unknown == 1; }, milliseconds(5000)));
    line.send(3);  // a later answer proves the first one was not merely slow
    EXPECT_EQ(line.collect(2), (Bytes{0x03, 0x00}));
    // An answer to command 7 would have come before the greeting's or been left over here.
    EXPECT_EQ(line.port().inputCount(), 0u);
}

TEST(RecorderEmulator, LiveTemperatureCanChangeBetweenMeasurements) {
    EmulatorLine line(fastOptions());
    line.emulator().setTemperatureTenths(265);
    line.send(2);
    // 265 is 0x0109, so the low byte equals the event character 9. The 01 behind it must still
    // arrive, although no handler is set and the dispatcher is never run.
    EXPECT_EQ(line.collect(2), (Bytes{0x09, 0x01}));
}

// Live logging on the real clock, 60000 times faster (a sample every 10 ms):
// a memory two short of full takes two samples of the daily curve (14.8 and
// 14.7 degrees at slots 397 and 398 from 14:40), then stops.
TEST(RecorderEmulator, LogsLiveUntilTheMemoryIsFull) {
    EmulatorOptions options = fastOptions();
    options.samples.assign(397, 100);
    options.live = {true, 60000, emu::WhenFull::Stop, 2026};
    EmulatorLine line(options);
    ASSERT_TRUE(line.emulator().waitFor([](const auto& c) { return c.samplesLogged == 2; },
                                        milliseconds(5000)));
    line.send(1);
    // A full memory holds 397 + 2 = 399 samples, so the transfer is 4 + 2 * 399 + 2 = 804 bytes.
    const Bytes log = line.collect(804);
    ASSERT_EQ(log.size(), 804u);
    EXPECT_EQ(Bytes(log.begin(), log.begin() + 6), (Bytes{0x03, 0x0F, 0x0E, 0x28, 0x64, 0x00}));
    // The two logged samples are 148 (0x94) and 147 (0x93), placed after the 397 preset ones and
    // before the terminator.
    EXPECT_EQ(Bytes(log.end() - 6, log.end()), (Bytes{0x94, 0x00, 0x93, 0x00, 0xC4, 0x09}));
    EXPECT_EQ(line.emulator().counters().samplesLogged, 2);
}

TEST(RecorderEmulator, EmptyLogIsDateTimeAndTerminator) {
    EmulatorOptions options = fastOptions();
    options.samples.clear();
    // This calls the function that builds the transfer directly, so neither a line nor a running
    // emulator is needed.
    EXPECT_EQ(emu::logTransferBytes(options), (Bytes{0x03, 0x0F, 0x0E, 0x28, 0xC4, 0x09}));
}

TEST(RecorderEmulator, PacedOutputRunsNoFasterThanTheLine) {
    EmulatorOptions options = fastOptions();
    options.paced = true;
    options.samples.assign(100, 215);  // 206 bytes: about 0.43 s at 4800 baud
    EmulatorLine line(options);
    // The clock starts before the command is sent, so delays on the way can only lengthen the
    // measured time.
    const auto start = std::chrono::steady_clock::now();
    line.send(1);
    const Bytes got = line.collect(206, milliseconds(10000));
    const auto took = std::chrono::steady_clock::now() - start;
    Bytes expected{0x03, 0x0F, 0x0E, 0x28};
    for (int k = 0; k < 100; ++k) expected.insert(expected.end(), {0xD7, 0x00});  // 21.5
    expected.insert(expected.end(), {0xC4, 0x09});
    EXPECT_EQ(got, expected);
    // A lower bound only: a slow machine can make it later, never earlier.
    EXPECT_GE(took, milliseconds(380));
}

struct FaultCase {
    // Used as the test's name, so it must be unique in the list and hold only letters, digits and
    // underscores.
    const char* name;
    Fault fault;
    std::uint8_t command;
    Bytes expected;  // what eventually arrives
};

class EmulatorFaultTest : public ::testing::TestWithParam<FaultCase> {};

TEST_P(EmulatorFaultTest, ReplyIsChangedAsTheModeSays) {
    const FaultCase& c = GetParam();
    EmulatorLine line(fastOptions(c.fault));
    line.send(c.command);
    // The counters advance even when the reply is suppressed, which shows that a silent emulator
    // did receive the command.
    ASSERT_TRUE(line.emulator().waitFor(
        [](const auto& k) { return k.greetings + k.measures + k.downloads == 1; },
        milliseconds(5000)));
    // Asking for one byte more than expected keeps the collection going for the full 400 ms, so a
    // surplus byte would be caught; for the silent modes the result must be empty.
    EXPECT_EQ(line.collect(c.expected.size() + 1, milliseconds(400)), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, EmulatorFaultTest,
    ::testing::Values(FaultCase{"SilentGreeting", Fault::Silent, 3, {}},
                      FaultCase{"SilentLog", Fault::Silent, 1, {}},
                      FaultCase{"NoAckDiffersOnlyInTheHighByte", Fault::NoAck, 3, {0x03, 0x01}},
                      FaultCase{"NoAckStillMeasures", Fault::NoAck, 2, {0xCB, 0xFF}},
                      FaultCase{"ShortGreeting", Fault::Short, 3, {0x03}},
                      FaultCase{"ShortMeasure", Fault::Short, 2, {0xCB}},
                      FaultCase{"ShortLog", Fault::Short, 1, {0x03}}),
    [](const ::testing::TestParamInfo<FaultCase>& param) { return std::string(param.param.name); });

TEST(RecorderEmulatorFault, LateReplyMissesTheProtocolWaitsButArrives) {
    EmulatorLine line(fastOptions(Fault::Late));
    line.send(3);
    ASSERT_TRUE(line.emulator().waitFor([](const auto& c) { return c.greetings == 1; },
                                        milliseconds(5000)));
    // The emulator is never early, so this holds however slow the machine.
    std::this_thread::sleep_for(milliseconds(900));
    // 900 ms is still short of the 1200 ms delay set in fastOptions, so nothing may have come yet.
    EXPECT_EQ(line.port().inputCount(), 0u);
    EXPECT_EQ(line.collect(2), (Bytes{0x03, 0x00}));
}

TEST(RecorderEmulatorFault, HangupDuringLogSendsPartOfTheTransferThenTheLineFails) {
    EmulatorLine line(fastOptions(Fault::HangupDuringLog));
    line.send(1);
    ASSERT_TRUE(
        line.emulator().waitFor([](const auto& c) { return c.hungUp; }, milliseconds(5000)));
    EXPECT_TRUE(line.emulator().finished());

    Bytes got;
    bool failed = false;
    // Reads hand over the queued bytes before they start to throw, so what came is gathered across
    // turns until the failure appears.
    pollUntil([&] {
        try {
            std::uint8_t buffer[64];
            const std::size_t n = line.port().read(buffer, sizeof buffer);
            got.insert(got.end(), buffer, buffer + n);
        } catch (const ComError& e) {
            failed = std::string(e.what()).starts_with("ReadFile function failed");
        }
        return failed;
    });
    EXPECT_TRUE(failed);
    // The cut falls inside the first sample: its low byte E3 arrives and its high byte does not.
    EXPECT_EQ(got, (Bytes{0x03, 0x0F, 0x0E, 0x28, 0xE3}));  // half of the ten bytes
    const std::uint8_t command = 3;
    EXPECT_THROW(line.port().write(&command, 1), ComError);
}

TEST(RecorderEmulatorFault, GarbageArrivesUnaskedWithEventCharactersAndAnswersGoOn) {
    EmulatorLine line(fastOptions(Fault::Garbage));
    ASSERT_TRUE(line.emulator().waitFor([](const auto& c) { return c.garbageBursts >= 2; },
                                        milliseconds(5000)));
    const Bytes junk = line.collect(10);
    ASSERT_GE(junk.size(), 10u);
    EXPECT_NE(std::find(junk.begin(), junk.end(), 9), junk.end());
    // Junk goes out without a command having been received, so it must not count as a greeting.
    EXPECT_EQ(line.emulator().counters().greetings, 0);

    line.send(3);
    ASSERT_TRUE(line.emulator().waitFor([](const auto& c) { return c.greetings == 1; },
                                        milliseconds(5000)));
    // The acknowledgement comes among the junk, in one piece.
    Bytes after;
    // The pieces are joined before the search because 03 and 00 may fall into two separate reads.
    pollUntil([&] {
        const Bytes part = line.collect(1, milliseconds(50));
        after.insert(after.end(), part.begin(), part.end());
        for (std::size_t i = 0; i + 1 < after.size(); ++i) {
            if (after[i] == 0x03 && after[i + 1] == 0x00) return true;
        }
        return false;
    });
    bool found = false;
    for (std::size_t i = 0; i + 1 < after.size(); ++i) {
        found = found || (after[i] == 0x03 && after[i + 1] == 0x00);
    }
    EXPECT_TRUE(found);
}

TEST(RecorderEmulator, StopEndsPromptlyWhileRepliesWait) {
    EmulatorOptions options = fastOptions(Fault::Late);
    // A minute is far beyond the test's other waits, so the reply is certainly still pending when
    // stop() is called.
    options.lateBy = milliseconds(60000);
    EmulatorLine line(options);
    line.send(3);
    ASSERT_TRUE(line.emulator().waitFor([](const auto& c) { return c.greetings == 1; },
                                        milliseconds(5000)));
    line.emulator().stop();  // would hang the test if it waited for the reply
    // stop() does not set finished(), whereas the hang-up during a log download does.
    EXPECT_FALSE(line.emulator().finished());
}

}  // namespace
}  // namespace kalorvis
