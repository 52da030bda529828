/*
 * Checks how 16-bit words and commands cross a serial line, using a real pseudo-terminal pair.
 * Bytes sent from the pair's far end wait in the opened port, and readWord then assembles them in
 * DeviceState. In the other direction, writeCommand sends one byte that the far end receives. The
 * tests share one fixture, whose port must be open before anything arrives.
 */
#include "device/word_io.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "model/device_state.h"
#include "platform/com_error.h"
#include "platform/com_port.h"
#include "tests/support/poll_until.h"
#include "tests/support/pty_pair.h"
#include "tests/support/thread_dispatcher.h"

namespace kalorvis {
namespace {

using testing_support::pollUntil;
using testing_support::PtyPair;
using testing_support::QueuedUiDispatcher;

class WordIoTest : public ::testing::Test {
  protected:
    void SetUp() override { port.open(); }
    // Delivery through the terminal is not immediate, so the target count is taken before sending
    // and then polled for. Bytes left unread earlier count towards it.
    void arrive(std::vector<std::uint8_t> bytes) {
        const std::size_t expected = port.inputCount() + bytes.size();
        pty.send(bytes);
        ASSERT_TRUE(pollUntil([&] { return port.inputCount() == expected; }));
    }

    // The port's initializer uses pty and ui, so both must stay declared above it.
    PtyPair pty;
    QueuedUiDispatcher ui;
    ComPort port{pty.slavePath(), ui};
    DeviceState state;
};

struct WordCase {
    std::uint8_t low;
    std::uint8_t high;
    std::int16_t word;
};

class WordTableTest : public WordIoTest, public ::testing::WithParamInterface<WordCase> {};

TEST_P(WordTableTest, TwoBytesLowFirstMakeTheSignedWord) {
    const WordCase& c = GetParam();
    // A filler in both halves, so a byte that readWord fails to replace shows up in the
    // comparison.
    state.RxWord = 0x5A5A;
    arrive({c.low, c.high});
    EXPECT_TRUE(readWord(port, state));
    EXPECT_EQ(state.RxWord, c.word);
    EXPECT_EQ(port.inputCount(), 0u);
}

// Low byte first: C4 09 is 0x09C4, or 2500; CB FF is 0xFFCB, or 65483 - 65536 = -53.
INSTANTIATE_TEST_SUITE_P(RecorderWords, WordTableTest,
                         ::testing::Values(WordCase{0x03, 0x00, 3}, WordCase{0xC4, 0x09, 2500},
                                           WordCase{0xCB, 0xFF, -53}, WordCase{0xFF, 0x7F, 32767},
                                           WordCase{0x00, 0x80, -32768}),
                         [](const ::testing::TestParamInfo<WordCase>& p) {
                             // GoogleTest allows no minus sign in a test name, so -53 becomes
                             // "minus53".
                             const int word = p.param.word;
                             return (word < 0 ? "minus" : "") +
                                    std::to_string(word < 0 ? -word : word);
                         });

TEST_F(WordIoTest, NothingArrivedLeavesTheWordUnchanged) {
    state.RxWord = 0x1234;
    EXPECT_FALSE(readWord(port, state));
    EXPECT_EQ(state.RxWord, 0x1234);
}

TEST_F(WordIoTest, OneByteArrivedReplacesOnlyTheLowByte) {
    state.RxWord = 0x1234;
    arrive({0xAB});
    EXPECT_FALSE(readWord(port, state));
    EXPECT_EQ(static_cast<std::uint16_t>(state.RxWord), 0x12AB);
    // The next word starts with the next byte that arrives.
    arrive({0x03, 0x00});
    EXPECT_TRUE(readWord(port, state));
    EXPECT_EQ(state.RxWord, 3);
}

TEST_F(WordIoTest, ThreeBytesWaitingGiveOneWordAndKeepTheThird) {
    arrive({0xE3, 0x00, 0xC4});
    EXPECT_TRUE(readWord(port, state));
    EXPECT_EQ(state.RxWord, 227);
    EXPECT_EQ(port.inputCount(), 1u);
}

TEST_F(WordIoTest, CommandWriteSendsTheLowByteAndKeepsTheCommand) {
    writeCommand(port, state, cmdHello);
    EXPECT_EQ(state.CommandByte, cmdHello);
    // 0x0201 has different halves: only the 1 goes out, while CommandByte keeps the whole value.
    writeCommand(port, state, static_cast<std::int16_t>(0x0201));
    EXPECT_EQ(state.CommandByte, 0x0201);
    EXPECT_EQ(pty.receive(2), (std::vector<std::uint8_t>{3, 1}));
}

TEST_F(WordIoTest, ClosedLineRefusesTheCommandWrite) {
    port.close();
    EXPECT_THROW(writeCommand(port, state, cmdHello), ComError);
    // The command is recorded even though sending it threw.
    EXPECT_EQ(state.CommandByte, cmdHello);
    EXPECT_THROW(readWord(port, state), ComError);
}

}  // namespace
}  // namespace kalorvis
