/*
 * Feeds hand-written byte sequences to LogTransferAssembler and checks the LogTransfer it decodes,
 * then what applyLogTransfer writes from that into a DeviceState. Bytes go in whole, one at a time
 * or in random pieces, and the result must not depend on the cutting. Most tests assert complete()
 * before they read transfer(), since only the terminator word ends a transfer. Every test builds
 * its own assembler and state, so they can run in any order.
 */
#include "device/log_transfer.h"

#include <gtest/gtest.h>

#include <cctype>
#include <random>

namespace kalorvis {
namespace {

// Transfers are written out byte by byte here, from the protocol: month, day,
// hour, minute, each sample low byte first, then the terminator C4 09. No
// encoder of the program or of the emulator is asked, so a wrong constant or
// byte order in either shows up as a failure.
using Bytes = std::vector<std::uint8_t>;

// A transfer whose samples are 1, 2, ..., count: the header, then the sample
// words low byte first, then the terminator.
Bytes rampTransfer(Bytes header, std::size_t count) {
    // The count must stay below 2500: that sample would be written as C4 09, the terminator
    // itself, and would end the transfer early. The longest ramp used here is 2000.
    Bytes bytes = std::move(header);
    for (std::size_t k = 1; k <= count; ++k) {
        // Low byte first, so sample 300 (0x012C) goes out as 2C 01.
        bytes.push_back(static_cast<std::uint8_t>(k & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(k >> 8));
    }
    bytes.push_back(0xC4);
    bytes.push_back(0x09);
    return bytes;
}

// Drops the count that feed() returns, so tests about how many bytes were taken call feed()
// themselves.
LogTransferAssembler assembled(const Bytes& bytes) {
    LogTransferAssembler a;
    a.feed(bytes);
    return a;
}

TEST(LogTransferAssembler, DecodesTheDocumentedExample) {
    const Bytes bytes{0x03, 0x0F, 0x0E, 0x28, 0xE3, 0x00, 0xE2, 0x00, 0xC4, 0x09};
    LogTransferAssembler a;
    EXPECT_EQ(a.feed(bytes), bytes.size());
    ASSERT_TRUE(a.complete());
    const LogTransfer& t = a.transfer();
    EXPECT_EQ(t.month, 3);
    EXPECT_EQ(t.day, 15);
    EXPECT_EQ(t.hour, 14);
    EXPECT_EQ(t.minute, 40);
    EXPECT_EQ(t.samples, (std::vector<std::int16_t>{227, 226}));
    EXPECT_EQ(t.droppedSamples, 0u);

    DeviceState state;
    applyLogTransfer(t, state);
    EXPECT_EQ(state.StartMonth, 3);
    EXPECT_EQ(state.StartDay, 15);
    EXPECT_EQ(state.LogHour, 14);
    EXPECT_EQ(state.LogMinute, 40);
    // Samples arrive in tenths of a degree and are stored times 1000 from entry 1 on: E3 00 is
    // 227, stored as 227000. The terminator word 2500 is scaled the same way to 2500000 and marks
    // the end. SampleEnd is the index of that mark, SampleIndex the one after it.
    EXPECT_EQ(state.Samples[1], 227000);
    EXPECT_EQ(state.Samples[2], 226000);
    EXPECT_EQ(state.Samples[3], 2500000);
    EXPECT_EQ(state.SampleEnd, 3);
    EXPECT_EQ(state.SampleIndex, 4);
}

TEST(LogTransferAssembler, NegativeSampleIsSignedTenths) {
    // 0E FF is the word 0xFF0E, 65294 unsigned and -242 as a signed 16-bit value, so -24.2
    // degrees.
    const auto a = assembled({1, 1, 0, 0, 0x0E, 0xFF, 0xC4, 0x09});
    ASSERT_TRUE(a.complete());
    DeviceState state;
    applyLogTransfer(a.transfer(), state);
    EXPECT_EQ(state.Samples[1], -242000);
}

TEST(LogTransferAssembler, EmptyLogHoldsOnlyTheTerminator) {
    const auto a = assembled({5, 20, 8, 0, 0xC4, 0x09});
    ASSERT_TRUE(a.complete());
    DeviceState state;
    state.Samples[2] = 123;  // from an earlier log; stays
    applyLogTransfer(a.transfer(), state);
    // With no samples the end mark itself takes entry 1. Entries behind the mark are not cleared,
    // so readers must stop at SampleEnd.
    EXPECT_EQ(state.Samples[1], 2500000);
    EXPECT_EQ(state.SampleEnd, 1);
    EXPECT_EQ(state.Samples[2], 123);
}

// A byte 9 anywhere before the terminator is only data: the transfer is
// complete exactly when its last byte has been fed, never before.
struct NineCase {
    const char* where;
    Bytes bytes;
};

class ByteNineTest : public ::testing::TestWithParam<NineCase> {};

TEST_P(ByteNineTest, CompletesOnlyOnTheLastByte) {
    const Bytes& bytes = GetParam().bytes;
    LogTransferAssembler a;
    // Writing i + 1 < size() rather than i < size() - 1 keeps the unsigned size from wrapping on
    // an empty vector. The last byte is held back for the feed after the loop.
    for (std::size_t i = 0; i + 1 < bytes.size(); ++i) {
        a.feed(Bytes{bytes[i]});
        ASSERT_FALSE(a.complete()) << "after byte " << i;
    }
    a.feed(Bytes{bytes.back()});
    EXPECT_TRUE(a.complete());
}

INSTANTIATE_TEST_SUITE_P(
    Fields, ByteNineTest,
    ::testing::Values(
        // 200 is C8 00.
        NineCase{"month", {0x09, 0x01, 0x00, 0x00, 0xC8, 0x00, 0xC4, 0x09}},
        NineCase{"day", {0x01, 0x09, 0x00, 0x00, 0xC8, 0x00, 0xC4, 0x09}},
        NineCase{"hour", {0x01, 0x01, 0x09, 0x00, 0xC8, 0x00, 0xC4, 0x09}},
        NineCase{"all header bytes", {0x09, 0x09, 0x09, 0x09, 0xC8, 0x00, 0xC4, 0x09}},
        // 265 is 09 01.
        NineCase{"sample low byte", {0x01, 0x01, 0x00, 0x00, 0x09, 0x01, 0xC8, 0x00, 0xC4, 0x09}},
        // 2499, one below the terminator, is C3 09.
        NineCase{"sample high byte", {0x01, 0x01, 0x00, 0x00, 0xC3, 0x09, 0xC4, 0x09}},
        // The words C400 and 0109.
        NineCase{"C4 then 09 across words",
                 {0x01, 0x01, 0x00, 0x00, 0x00, 0xC4, 0x09, 0x01, 0xC4, 0x09}},
        NineCase{"month C4 day 09", {0xC4, 0x09, 0xC4, 0x09, 0x01, 0x00, 0xC4, 0x09}}),
    [](const auto& param) {
        // GoogleTest accepts only letters, digits and underscores in these names, and they must be
        // unique: "month C4 day 09" becomes "month_C4_day_09". The cast is needed because isalnum
        // is undefined for negative char values.
        std::string name;
        for (const char c : std::string(param.param.where)) {
            name += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
        }
        return name;
    });

TEST(LogTransferAssembler, TerminatorAtOddOffsetIsNotTheEnd) {
    // Samples 0xC400 and 0x0109 put the bytes C4 09 astride two words.
    const Bytes bytes{0x01, 0x01, 0x00, 0x00, 0x00, 0xC4, 0x09, 0x01, 0xC4, 0x09};
    const auto a = assembled(bytes);
    ASSERT_TRUE(a.complete());
    // 0xC400 does not fit a signed 16-bit value, and braces refuse the narrowing, hence the cast;
    // the sample reads as -15360.
    EXPECT_EQ(a.transfer().samples,
              (std::vector<std::int16_t>{static_cast<std::int16_t>(0xC400), 0x0109}));
}

TEST(LogTransferAssembler, StopsTakingBytesAfterTheTerminator) {
    Bytes bytes{0x01, 0x02, 0x03, 0x04, 0x64, 0x00, 0xC4, 0x09};
    const std::size_t length = bytes.size();
    bytes.insert(bytes.end(), {0x55, 0x09, 0xC4, 0x09});
    LogTransferAssembler a;
    // feed() returns how many bytes it took: 8 of the 12 here. The tail holds a second C4 09,
    // which must neither extend nor restart the transfer, and a later feed takes nothing.
    EXPECT_EQ(a.feed(bytes), length);
    EXPECT_EQ(a.feed(Bytes{1, 2}), 0u);
    EXPECT_EQ(a.transfer().samples, (std::vector<std::int16_t>{100}));
}

// sampleEnd is the table index where the end mark must land, dropped the number of samples that no
// longer fit before it.
struct LengthCase {
    std::size_t samples;
    std::int16_t sampleEnd;
    std::size_t dropped;
};

class TransferLengthTest : public ::testing::TestWithParam<LengthCase> {};

TEST_P(TransferLengthTest, NeverStoresPastTheTable) {
    const LengthCase& c = GetParam();
    const Bytes bytes = rampTransfer({0x06, 0x01, 0x0C, 0x00}, c.samples);
    // Four header bytes, two per sample and two for the terminator.
    ASSERT_EQ(bytes.size(), 6 + 2 * c.samples);
    const auto a = assembled(bytes);
    ASSERT_TRUE(a.complete());
    EXPECT_EQ(a.transfer().droppedSamples, c.dropped);

    DeviceState state;
    applyLogTransfer(a.transfer(), state);  // SampleTable refuses entries past 400
    EXPECT_EQ(state.SampleEnd, c.sampleEnd);
    EXPECT_EQ(state.Samples[c.sampleEnd], 2500000);
    // The ramp makes each entry predictable from its index, so a shifted or overwritten sample
    // shows up at once. The entry at sampleEnd is left out because it holds the mark.
    for (int k = 1; k < c.sampleEnd; ++k) ASSERT_EQ(state.Samples[k], k * 1000) << k;
}

// Entry 400 is the last and has to be kept for the end mark, so at most 399 samples are stored.
// 399 samples just fit; 400 lose one, 450 lose 51 and 2000 lose 1601.
INSTANTIATE_TEST_SUITE_P(Lengths, TransferLengthTest,
                         ::testing::Values(LengthCase{398, 399, 0}, LengthCase{399, 400, 0},
                                           LengthCase{400, 400, 1}, LengthCase{450, 400, 51},
                                           LengthCase{2000, 400, 1601}));

TEST(LogTransferAssembler, AnyChunkingGivesTheSameTransfer) {
    // 9 9 9 50, then 265, -242, 2499, 2499, -32768, 32767, 9 and 0x0900.
    const Bytes bytes{0x09, 0x09, 0x09, 0x32, 0x09, 0x01, 0x0E, 0xFF, 0xC3, 0x09, 0xC3,
                      0x09, 0x00, 0x80, 0xFF, 0x7F, 0x09, 0x00, 0x00, 0x09, 0xC4, 0x09};
    // Kept by value, because the assembler it comes from is a temporary that is gone after this
    // statement.
    const LogTransfer whole = assembled(bytes).transfer();
    ASSERT_EQ(whole.samples,
              (std::vector<std::int16_t>{265, -242, 2499, 2499, -32768, 32767, 9, 0x0900}));

    // Every single split point.
    for (std::size_t split = 0; split <= bytes.size(); ++split) {
        // Splits 0 and bytes.size() are included, so an empty piece is fed once before the first
        // byte and once after the terminator.
        LogTransferAssembler a;
        a.feed(std::span(bytes).first(split));
        ASSERT_EQ(a.complete(), split == bytes.size()) << split;
        a.feed(std::span(bytes).subspan(split));
        ASSERT_TRUE(a.complete()) << split;
        ASSERT_EQ(a.transfer().samples, whole.samples) << split;
        ASSERT_EQ(a.transfer().minute, 50);
    }
    // Random chunkings with a fixed seed.
    std::mt19937 random(20240517);
    for (int round = 0; round < 200; ++round) {
        LogTransferAssembler a;
        std::size_t at = 0;
        while (at < bytes.size()) {
            // A length of 0 is allowed, so empty feeds also fall in the middle of a transfer; the
            // end is clamped to the size of the data.
            const std::size_t n = std::uniform_int_distribution<std::size_t>(0, 5)(random);
            const std::size_t end = std::min(bytes.size(), at + n);
            a.feed(std::span(bytes).subspan(at, end - at));
            ASSERT_EQ(a.complete(), end == bytes.size());
            at = end;
        }
        ASSERT_EQ(a.transfer().samples, whole.samples);
    }
}

TEST(LogTransferAssembler, ResetStartsAFreshTransfer) {
    LogTransferAssembler a;
    a.feed(Bytes{0x01, 0x02, 0x03, 0x04, 0x05, 0x00, 0xC4, 0x09});
    ASSERT_TRUE(a.complete());
    a.reset();
    EXPECT_TRUE(a.empty());
    EXPECT_FALSE(a.complete());
    // The second transfer has no samples, so a sample 5 left over from the first would be noticed.
    a.feed(Bytes{0x07, 0x08, 0x09, 0x0A, 0xC4, 0x09});
    ASSERT_TRUE(a.complete());
    EXPECT_EQ(a.transfer().month, 7);
    EXPECT_TRUE(a.transfer().samples.empty());
}

}  // namespace
}  // namespace kalorvis
