/*
 * Runs log downloads through the link on simulated time, with a fake line, recorder and view from
 * LinkHarness, and checks what ends up in the device state and in the report pane. A click sends
 * the download command, the arriving bytes are gathered until the terminator, and then state and
 * report are replaced in one go. Ready supplies the recorder that must have answered before a
 * download can start. Many tests turn off the recorder's own answer and deliver bytes by hand to
 * control where the transfer is cut, stalls or fails. Others check that readings and downloads do
 * not disturb each other on the shared line.
 */
#include <gtest/gtest.h>

#include <random>

#include "device/log_transfer.h"
#include "report/report_renderer.h"
#include "tests/support/link_harness.h"

namespace kalorvis {
namespace {

using testing_support::LinkHarness;
using Bytes = std::vector<std::uint8_t>;

// Transfers are written out byte by byte from the protocol (month, day, hour,
// minute, each sample low byte first, the terminator C4 09), never taken from
// an encoder. The fake recorder's log unless a test sets another: 15 March,
// 14:40, samples 22.7 and 22.6.
const Bytes kDefaultTransfer{0x03, 0x0F, 0x0E, 0x28, 0xE3, 0x00, 0xE2, 0x00, 0xC4, 0x09};

// The report the pane must hold for a transfer: decoded on its own and rendered.
std::vector<std::string> expectedReport(const Bytes& transfer, const LinkHarness& h) {
    // Goes around the link, from the bytes to a fresh state, so a difference points at how the
    // bytes were collected. It shares the decoder with the link, which is why tests also check
    // samples against written-out numbers. Clock and locale come from the harness so that both
    // reports are rendered alike.
    LogTransferAssembler a;
    a.feed(transfer);
    DeviceState state;
    applyLogTransfer(a.transfer(), state);
    return RenderLogReport(state, h.clock.local, h.locale);
}

// 28 February, 23:50, then the samples 1, 2, ..., count (low byte first).
Bytes rampTransfer(std::size_t count) {
    Bytes bytes{0x02, 0x1C, 0x17, 0x32};
    // 399 is 0x018F and goes out as 8F 01. The counts used here stay far below 2500, so no sample
    // can look like the terminator C4 09.
    for (std::size_t k = 1; k <= count; ++k) {
        bytes.push_back(static_cast<std::uint8_t>(k & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(k >> 8));
    }
    bytes.insert(bytes.end(), {0xC4, 0x09});
    return bytes;
}

// A harness whose recorder has answered a reading, so downloads may start.
struct Ready : LinkHarness {
    // EXPECT rather than ASSERT, because a fatal assertion cannot be used in a constructor.
    Ready() {
        startAndSettle();
        EXPECT_TRUE(state.DevicePresent);
    }
};

TEST(LogDownload, DecodesTheTransferAndRendersTheReport) {
    Ready h;
    h.clickDownload();
    // These hold right after the click, before time moves: the window is up and the command is the
    // last byte written.
    EXPECT_TRUE(h.view.busyVisible);
    EXPECT_EQ(h.line.written.back(), cmdDownloadLog);
    EXPECT_TRUE(h.link.downloadInProgress());
    h.time.advanceBy(1000);

    EXPECT_TRUE(h.errors.empty());
    EXPECT_EQ(h.state.StartMonth, 3);
    EXPECT_EQ(h.state.StartDay, 15);
    // Samples are kept as the transferred word times 1000: E3 00 is 227, or 22.7 °C, and becomes
    // 227000. They start at index 1.
    EXPECT_EQ(h.state.Samples[1], 227000);
    EXPECT_EQ(h.state.Samples[2], 226000);
    // The terminator, 2500 as a word, is stored behind the samples, and SampleEnd is its index:
    // two samples give 3.
    EXPECT_EQ(h.state.Samples[3], 2500000);
    EXPECT_EQ(h.state.SampleEnd, 3);
    EXPECT_EQ(h.state.SampleIndex, h.state.SampleEnd);
    EXPECT_TRUE(h.state.LogReady);
    EXPECT_FALSE(h.view.busyVisible);
    EXPECT_EQ(h.view.reportReplaced, 1);
    EXPECT_EQ(h.view.reportLines, expectedReport(kDefaultTransfer, h));
    EXPECT_FALSE(h.link.downloadInProgress());
}

struct TransferCase {
    const char* name;
    Bytes transfer;
    std::int16_t sampleEnd;
    std::size_t chunkBytes;
};

class TransferThroughLinkTest : public ::testing::TestWithParam<TransferCase> {};

// SampleEnd is the number of stored samples plus one. The table takes 399 samples with the
// terminator at index 400, so of the 450 samples in "Over399" the last 51 are dropped and the end
// is still 400.
TEST_P(TransferThroughLinkTest, DecodesOnceWholeAndNeverPastTheTable) {
    const TransferCase& c = GetParam();
    Ready h;
    h.recorder.logTransfer = c.transfer;
    h.recorder.logChunkBytes = c.chunkBytes;
    h.clickDownload();
    h.time.advanceBy(30000);
    EXPECT_TRUE(h.errors.empty());
    EXPECT_EQ(h.state.SampleEnd, c.sampleEnd);
    EXPECT_EQ(h.state.Samples[c.sampleEnd], 2500000);
    EXPECT_TRUE(h.state.LogReady);
    EXPECT_FALSE(h.view.busyVisible);
    EXPECT_EQ(h.view.reportReplaced, 1);
    EXPECT_EQ(h.view.reportLines, expectedReport(c.transfer, h));
    // The surplus of an overlong transfer must be taken off the line too, or the next exchange
    // would find it there.
    EXPECT_EQ(h.line.inputCount(), 0u);
}

// 9 9 9 9, then 265, 0x0900, 9 and 2499: a TAB in every field.
const Bytes kNineEverywhere{0x09, 0x09, 0x09, 0x09, 0x09, 0x01, 0x00,
                            0x09, 0x09, 0x00, 0xC3, 0x09, 0xC4, 0x09};

// Odd piece sizes separate the low byte of a word from its high byte, and size 1 separates the two
// bytes of the terminator. In "Negative" the bytes 0E FF are 0xFF0E, that is -242. An empty log
// has its terminator at index 1.
INSTANTIATE_TEST_SUITE_P(
    Transfers, TransferThroughLinkTest,
    ::testing::Values(TransferCase{"Empty", {0x05, 0x14, 0x08, 0x00, 0xC4, 0x09}, 1, 0},
                      TransferCase{
                          "Negative", {0x01, 0x02, 0x03, 0x00, 0x0E, 0xFF, 0xC4, 0x09}, 2, 0},
                      TransferCase{"Full399", rampTransfer(399), 400, 0},
                      TransferCase{"Full399InPieces", rampTransfer(399), 400, 37},
                      TransferCase{"Over399", rampTransfer(450), 400, 64},
                      TransferCase{"NineEverywhere", kNineEverywhere, 5, 1},
                      TransferCase{"NineEverywhereInOddPieces", kNineEverywhere, 5, 3}),
    [](const auto& param) { return std::string(param.param.name); });

// The received-flag event comes as soon as a byte 9 arrives, here with the
// transfer cut right after it: nothing may be decoded until the rest is in.
class EarlyEventTest : public ::testing::TestWithParam<std::size_t> {};

TEST_P(EarlyEventTest, WaitsForTheRestOfTheTransfer) {
    // 9 9 9 0, then 265, 0x0900, 225 and 0x0909.
    const Bytes transfer{0x09, 0x09, 0x09, 0x00, 0x09, 0x01, 0x00,
                         0x09, 0xE1, 0x00, 0x09, 0x09, 0xC4, 0x09};
    // Runs from 0, where nothing has arrived before the pause, to 13, where just the last byte of
    // the terminator is held back.
    const std::size_t split = GetParam();
    Ready h;
    // The recorder stays silent so that the test alone decides which bytes arrive and when.
    h.recorder.answersDownload = false;
    h.clickDownload();
    h.line.deliver(Bytes(transfer.begin(), transfer.begin() + static_cast<std::ptrdiff_t>(split)));
    EXPECT_EQ(h.view.reportReplaced, 0);
    EXPECT_FALSE(h.state.LogReady);
    EXPECT_TRUE(h.view.busyVisible);
    h.time.advanceBy(50);
    h.line.deliver(Bytes(transfer.begin() + static_cast<std::ptrdiff_t>(split), transfer.end()));
    EXPECT_TRUE(h.state.LogReady);
    EXPECT_EQ(h.state.SampleEnd, 5);
    // The sample 0x0909 is 2313 and is stored as 2313000; made of two event characters, it must
    // still be read as plain data.
    EXPECT_EQ(h.state.Samples[4], 0x0909 * 1000);
    EXPECT_EQ(h.view.reportLines, expectedReport(transfer, h));
}

// Every split point of the transfer above.
INSTANTIATE_TEST_SUITE_P(SplitPoints, EarlyEventTest, ::testing::Range<std::size_t>(0, 14));

TEST(LogDownload, RandomPiecesOfATransferDecodeTheSame) {
    std::mt19937 random(7321);
    std::vector<std::int16_t> samples{265, -242, 0x0900, 9, 2499, 0x09C3};
    // Values below 600 cannot equal the terminator 2500, which would end the log early.
    for (int i = 0; i < 60; ++i) samples.push_back(static_cast<std::int16_t>(random() % 600));
    // 9 30 9 20, the six samples above, the random ones, the terminator.
    Bytes transfer{0x09, 0x1E, 0x09, 0x14, 0x09, 0x01, 0x0E, 0xFF,
                   0x00, 0x09, 0x09, 0x00, 0xC3, 0x09, 0xC3, 0x09};
    // Starts at 6 because the first six samples are already written out by hand in `transfer`.
    for (std::size_t k = 6; k < samples.size(); ++k) {
        transfer.push_back(static_cast<std::uint8_t>(samples[k] & 0xFF));
        transfer.push_back(static_cast<std::uint8_t>(samples[k] >> 8));
    }
    transfer.insert(transfer.end(), {0xC4, 0x09});
    for (int round = 0; round < 40; ++round) {
        Ready h;
        h.recorder.answersDownload = false;
        h.clickDownload();
        std::size_t at = 0;
        while (at < transfer.size()) {
            // Pieces of 1 to 9 bytes, so cuts fall inside the header, inside words and between the
            // bytes of the terminator.
            const std::size_t n = 1 + random() % 9;
            const std::size_t end = std::min(transfer.size(), at + n);
            h.line.deliver(Bytes(transfer.begin() + static_cast<std::ptrdiff_t>(at),
                                 transfer.begin() + static_cast<std::ptrdiff_t>(end)));
            // Checked after each piece: the log must become ready with the very last byte and not
            // sooner.
            ASSERT_EQ(h.state.LogReady, end == transfer.size()) << round << " at " << end;
            at = end;
        }
        ASSERT_EQ(h.view.reportLines, expectedReport(transfer, h)) << round;
        ASSERT_EQ(h.state.SampleEnd, static_cast<std::int16_t>(samples.size() + 1));
    }
}

// The line fails while a second transfer arrives: refused once, or its
// device gone for good. Either way the download ends at once with the read's
// error, the busy window goes and the first log stays whole.
struct MidTransferFailure {
    const char* name;
    bool deviceGone;
};

class MidTransferFailureTest : public ::testing::TestWithParam<MidTransferFailure> {};

TEST_P(MidTransferFailureTest, EndsTheDownloadAndKeepsTheOldLogWhole) {
    Ready h;
    h.clickDownload();
    h.time.advanceBy(1000);
    ASSERT_TRUE(h.state.LogReady);
    // A copy, to be compared with the pane after the failure.
    const auto oldLines = h.view.reportLines;

    // Second download: a byte 9 early on raises the event, then the line fails.
    h.recorder.answersDownload = false;
    h.clickDownload();
    const Bytes second{0x09, 0x01, 0x09, 0x00, 0x64, 0x00, 0x65, 0x00, 0x66, 0x00, 0xC4, 0x09};
    // Half of the twelve bytes: the header and one sample. Had they been applied straight away,
    // month 9 would show in the state checked below.
    h.line.deliver(Bytes(second.begin(), second.begin() + 6));
    // A device that is gone sends nothing more, so only the passing of time can reveal it. A
    // refused read shows as soon as the next byte 9 raises the event and the link tries to read.
    if (GetParam().deviceGone) {
        h.line.gone = true;
        h.time.advanceBy(kDownloadWatchMs);  // the download's watch finds it
    } else {
        h.line.failRead = true;
        h.line.deliver(Bytes{0x09, 0x01});
    }
    // Both ways must report the same text, and just once.
    ASSERT_EQ(h.errors, std::vector<std::string>{"ReadFile function failed (win error code: 5)"});

    EXPECT_EQ(h.state.StartMonth, 3);
    EXPECT_EQ(h.state.StartDay, 15);
    EXPECT_EQ(h.state.Samples[1], 227000);
    EXPECT_EQ(h.state.Samples[2], 226000);
    EXPECT_EQ(h.state.SampleEnd, 3);
    EXPECT_TRUE(h.state.LogReady);
    EXPECT_EQ(h.view.reportLines, oldLines);
    EXPECT_EQ(h.view.reportReplaced, 1);
    EXPECT_FALSE(h.view.busyVisible);
    EXPECT_FALSE(h.link.downloadInProgress());
    // The timer is left stopped and with its interval at kAckWaitMs, the same state that a
    // download ended by silence leaves behind.
    EXPECT_FALSE(h.timer4.enabled());
    EXPECT_EQ(h.timer4.interval(), kAckWaitMs);
    EXPECT_EQ(h.view.noticeCount, 0);

    // Nothing goes on by itself: one error, however long the program waits.
    h.time.advanceBy(60000);
    EXPECT_EQ(h.errors.size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(Failures, MidTransferFailureTest,
                         ::testing::Values(MidTransferFailure{"RefusedRead", false},
                                           MidTransferFailure{"DeviceGone", true}),
                         [](const auto& param) { return std::string(param.param.name); });

TEST(LogDownload, DeviceGoneRightAfterTheWholeLogKeepsTheLog) {
    Ready h;
    h.recorder.answersDownload = false;
    h.clickDownload();
    // The event for the terminator is handled only after the device went.
    h.line.setRxFlagHandler([&] {
        h.line.gone = true;
        h.run([&] { h.link.ComPort1RxFlag(); });
    });
    const Bytes& transfer = kDefaultTransfer;
    h.line.deliver(transfer);
    EXPECT_TRUE(h.errors.empty());
    EXPECT_TRUE(h.state.LogReady);
    EXPECT_EQ(h.view.reportLines, expectedReport(transfer, h));
    EXPECT_FALSE(h.view.busyVisible);
    EXPECT_FALSE(h.link.downloadInProgress());
}

TEST(LogDownload, WithoutRecorderOnlyShowsTheNotice) {
    LinkHarness h;
    h.recorder.present = false;
    h.startAndSettle();
    // The first notice comes from the start without a recorder; the refused download adds the
    // second.
    ASSERT_EQ(h.view.noticeCount, 1);
    h.clickCyclic();
    h.clickDownload();
    EXPECT_EQ(h.view.noticeCount, 2);
    EXPECT_EQ(h.view.busyShown, 0);
    // The hello of the start is still the one byte written: neither click has sent anything.
    EXPECT_EQ(h.line.written, Bytes{cmdHello});
    // A refused download leaves cyclic reading on, unlike one that really begins.
    EXPECT_TRUE(h.timer2.enabled());
    EXPECT_TRUE(h.view.led);
    EXPECT_FALSE(h.link.downloadInProgress());
}

TEST(LogDownload, StopsCyclicReadingForGood) {
    Ready h;
    h.clickCyclic();
    h.clickDownload();
    // Cyclic reading goes off at the click itself, not when the log is complete. The 20 s that
    // follow would cover several cyclic readings if it came back on.
    EXPECT_FALSE(h.timer2.enabled());
    EXPECT_FALSE(h.view.led);
    h.time.advanceBy(20000);
    EXPECT_TRUE(h.state.LogReady);
    EXPECT_FALSE(h.timer2.enabled());
    EXPECT_FALSE(h.view.led);
    EXPECT_EQ(h.line.written.back(), cmdDownloadLog);
}

TEST(LogDownload, SecondDownloadReplacesEverything) {
    Ready h;
    h.recorder.logTransfer = Bytes{0x01, 0x02, 0x03, 0x0A, 0x0B, 0x00, 0x0C, 0x00,
                                   0x0D, 0x00, 0x0E, 0x00, 0x0F, 0x00, 0xC4, 0x09};
    h.clickDownload();
    h.time.advanceBy(1000);
    // Five samples at indices 1 to 5 and the terminator at 6, so the shorter second log leaves old
    // values above its own end.
    ASSERT_EQ(h.state.SampleEnd, 6);

    const Bytes second{0x0C, 0x1F, 0x16, 0x32, 0xFF, 0xFF, 0xFE, 0xFF, 0xC4, 0x09};
    h.recorder.logTransfer = second;
    h.clickDownload();
    h.time.advanceBy(1000);
    EXPECT_EQ(h.state.StartMonth, 12);
    EXPECT_EQ(h.state.StartDay, 31);
    // FF FF and FE FF are -1 and -2 in two's complement, stored times 1000.
    EXPECT_EQ(h.state.Samples[1], -1000);
    EXPECT_EQ(h.state.Samples[2], -2000);
    EXPECT_EQ(h.state.Samples[3], 2500000);
    EXPECT_EQ(h.state.SampleEnd, 3);
    EXPECT_EQ(h.state.Samples[4], 14000);  // above the new terminator: left as it was
    EXPECT_EQ(h.view.reportReplaced, 2);
    EXPECT_EQ(h.view.reportLines, expectedReport(second, h));
    EXPECT_TRUE(h.state.LogReady);
}

TEST(LogDownload, TransferAfterTheBusyWindowWasClosedIsStillDecoded) {
    Ready h;
    // Late, but within the silence that ends a download.
    h.recorder.logDelayMs = kDownloadSilenceMs - 500;
    h.clickDownload();
    h.time.advanceBy(1000);
    // Only the window is closed: the download goes on without it, and finishing must not bring it
    // back.
    h.view.busyVisible = false;  // the user's close box
    h.time.advanceBy(60000);
    EXPECT_TRUE(h.state.LogReady);
    EXPECT_EQ(h.view.reportReplaced, 1);
    EXPECT_FALSE(h.view.busyVisible);
}

TEST(LogDownload, EventCharacterOutsideADownloadLeavesTheLineAlone) {
    Ready h;
    // The live word 265 (bytes 09 01) raises the event during an exchange.
    h.recorder.setTemperature(265);
    h.clickRead();
    h.time.advanceBy(2000);
    EXPECT_EQ(h.view.temperatureText, " T: 26,5 C");
    EXPECT_EQ(h.view.noticeCount, 0);

    // Line noise with nobody asking: read by no one.
    h.line.deliver(Bytes{0x09, 0x09, 0xC4, 0x09});
    // The four bytes stay in the input, because the event makes the link read only while a
    // download is under way.
    EXPECT_EQ(h.line.inputCount(), 4u);
    EXPECT_FALSE(h.state.LogReady);
    EXPECT_EQ(h.view.reportReplaced, 0);
    EXPECT_EQ(h.state.SampleEnd, 0);
    EXPECT_TRUE(h.errors.empty());

    // And the next reading is not disturbed by it.
    h.recorder.setTemperature(-53);
    h.clickRead();
    h.time.advanceBy(2000);
    EXPECT_EQ(h.view.temperatureText, " T: -5,3 C");
}

TEST(LogDownload, BytesAfterTheTerminatorAreDropped) {
    Ready h;
    Bytes transfer{0x03, 0x0F, 0x0E, 0x28, 0xE3, 0x00, 0xC4, 0x09};
    // Copied before the extra bytes are added, as the report must match the transfer without them.
    // The extra 09 raises the event again behind the terminator, and that must not produce a
    // second report.
    const Bytes sent = transfer;
    transfer.insert(transfer.end(), {0x11, 0x09, 0x22});
    h.recorder.logTransfer = transfer;
    h.clickDownload();
    h.time.advanceBy(1000);
    EXPECT_EQ(h.state.SampleEnd, 2);
    EXPECT_EQ(h.view.reportReplaced, 1);
    EXPECT_EQ(h.view.reportLines, expectedReport(sent, h));
    EXPECT_EQ(h.line.inputCount(), 0u);
}

TEST(LogDownload, ReadingsKeepOffTheLineUntilTheStalledDownloadEnds) {
    Ready h;
    h.recorder.answersDownload = false;
    h.clickDownload();
    const std::size_t sent = h.line.written.size();
    h.time.advanceBy(100);
    h.clickRead();
    h.clickCyclic();  // switched on again during the download
    // 4.1 s after the command, still short of the 5 s of silence that end a download.
    h.time.advanceBy(4000);
    EXPECT_EQ(h.line.written.size(), sent);  // neither request touched the line
    EXPECT_TRUE(h.link.downloadInProgress());
    EXPECT_TRUE(h.view.busyVisible);

    // 5 s without a byte: the download ends by itself with the notice.
    h.time.advanceBy(900);
    EXPECT_FALSE(h.link.downloadInProgress());
    EXPECT_FALSE(h.view.busyVisible);
    EXPECT_EQ(h.view.noticeCount, 1);
    EXPECT_FALSE(h.timer4.enabled());
    EXPECT_EQ(h.timer4.interval(), kAckWaitMs);
    EXPECT_EQ(h.line.written.size(), sent);

    // The next cyclic tick reads as usual.
    h.recorder.setTemperature(-53);
    // Cyclic reading switched on during the download has survived its end. 3200 ms bring the next
    // tick and the further second leaves room for the exchange, which writes two commands.
    h.time.advanceBy(3200 + 1000);
    EXPECT_EQ(h.line.written.size(), sent + 2);
    EXPECT_EQ(h.view.temperatureText, " T: -5,3 C");
    EXPECT_FALSE(h.state.LogReady);
    EXPECT_TRUE(h.errors.empty());
}

TEST(LogDownload, TransferThatStopsHalfWayEndsAfterSilence) {
    Ready h;
    h.recorder.answersDownload = false;
    h.clickDownload();
    const Bytes transfer{0x09, 0x01, 0x02, 0x00, 0x64, 0x00, 0x65, 0x00, 0xC4, 0x09};
    // Half of the transfer, with no pause before it; the 5 s of silence therefore run out after
    // 4900 + 100 ms.
    h.line.deliver(Bytes(transfer.begin(), transfer.begin() + 5));  // event, then nothing
    h.time.advanceBy(4900);
    const std::size_t sent = h.line.written.size();
    // Still refused at 4.9 s: a reading now would mix its answer with the rest of a log that may
    // yet come.
    h.clickRead();
    EXPECT_EQ(h.line.written.size(), sent);
    EXPECT_TRUE(h.view.busyVisible);
    EXPECT_EQ(h.view.noticeCount, 0);
    h.time.advanceBy(100);
    EXPECT_FALSE(h.view.busyVisible);
    EXPECT_EQ(h.view.noticeCount, 1);
    // The line is free as soon as the download has ended, and this reading adds no notice of its
    // own.
    h.clickRead();
    EXPECT_EQ(h.line.written.back(), cmdHello);
    h.time.advanceBy(2000);
    EXPECT_EQ(h.view.temperatureText, " T: 27 C");
    EXPECT_EQ(h.view.noticeCount, 1);
    // The half log is thrown away: neither state nor pane has seen it.
    EXPECT_FALSE(h.state.LogReady);
    EXPECT_EQ(h.view.reportReplaced, 0);
}

TEST(LogDownload, ProtocolTickDuringATransferCollectsItAndSendsNothing) {
    Ready h;
    h.recorder.answersDownload = false;
    h.clickDownload();
    const Bytes transfer{0x09, 0x01, 0x02, 0x00, 0x64, 0x00, 0x65, 0x00, 0xC4, 0x09};
    // Seven bytes: the header, one sample and the low byte of the next, so the tick falls in the
    // middle of a word.
    h.line.deliver(Bytes(transfer.begin(), transfer.begin() + 7));
    const std::size_t sent = h.line.written.size();
    // Clearing the line on such a tick would lose bytes of the transfer, so the count of clears
    // must not move.
    const int clears = h.line.clearCalls;
    h.run([&] { h.link.Timer4Timer(); });  // a stray tick
    EXPECT_EQ(h.line.written.size(), sent);
    EXPECT_EQ(h.line.clearCalls, clears);
    EXPECT_FALSE(h.state.LogReady);
    h.line.deliver(Bytes(transfer.begin() + 7, transfer.end()));
    EXPECT_TRUE(h.state.LogReady);
    EXPECT_EQ(h.view.reportLines, expectedReport(transfer, h));
}

TEST(LogDownload, SlowTransferIsNotSilence) {
    Ready h;
    // Two bytes every 300 ms: over seven seconds for the whole transfer.
    Bytes transfer{0x03, 0x0F, 0x0E, 0x28};
    // 4 + 44 + 2 = 50 bytes, that is 25 pieces at 300 ms or about 7.5 s.
    for (int k = 0; k < 22; ++k) transfer.insert(transfer.end(), {0xC8, 0x00});  // 20.0
    transfer.insert(transfer.end(), {0xC4, 0x09});
    h.recorder.logTransfer = transfer;
    h.recorder.logChunkBytes = 2;
    h.recorder.logChunkSpacingMs = 300;
    h.clickDownload();
    // Longer than the 5 s that end a silent download: the silence is counted from the last byte
    // received, not from the command.
    h.time.advanceBy(6000);
    ASSERT_FALSE(h.state.LogReady);
    const std::size_t sent = h.line.written.size();
    h.clickRead();
    EXPECT_EQ(h.line.written.size(), sent);
    h.time.advanceBy(3000);
    EXPECT_TRUE(h.state.LogReady);
    EXPECT_EQ(h.state.SampleEnd, 23);
    EXPECT_EQ(h.view.reportLines, expectedReport(transfer, h));
}

TEST(LogDownload, AnotherClickWhileATransferIsAwaitedSendsNoSecondCommand) {
    Ready h;
    h.recorder.answersDownload = false;
    h.clickDownload();
    const std::size_t sent = h.line.written.size();
    h.time.advanceBy(1000);
    h.clickDownload();
    EXPECT_EQ(h.line.written.size(), sent);
    // Six seconds without a byte by now, so the first download is over and the click counts as a
    // new one.
    h.time.advanceBy(5000);  // silent: asking again sends the command again
    h.recorder.answersDownload = true;
    h.clickDownload();
    EXPECT_EQ(h.line.written.size(), sent + 1);
    EXPECT_EQ(h.line.written.back(), cmdDownloadLog);
    h.time.advanceBy(1000);
    EXPECT_TRUE(h.state.LogReady);
}

TEST(LogDownload, DownloadDuringAnExchangeWaitsForItsEnd) {
    Ready h;
    h.recorder.setTemperature(215);
    h.clickRead();
    h.time.advanceBy(100);  // waiting for the temperature
    // The click is accepted at once, with the window up and the download counted as in progress,
    // but the command waits: sent now, it would cut into the measurement being awaited.
    h.clickDownload();
    EXPECT_TRUE(h.view.busyVisible);
    EXPECT_EQ(h.line.written.back(), cmdMeasure);
    EXPECT_TRUE(h.link.downloadInProgress());
    h.time.advanceBy(850);  // the reading step, then the command
    // The temperature of the running exchange is shown first and only then is the download command
    // written.
    EXPECT_EQ(h.view.temperatureText, " T: 21,5 C");
    EXPECT_EQ(h.line.written.back(), cmdDownloadLog);
    h.time.advanceBy(1000);
    EXPECT_TRUE(h.state.LogReady);
    EXPECT_EQ(h.state.SampleEnd, 3);
    EXPECT_EQ(h.view.noticeCount, 0);
    EXPECT_TRUE(h.errors.empty());
}

TEST(LogDownload, DownloadWaitingForAnExchangeThatFindsNoRecorderIsDropped) {
    Ready h;
    h.clickRead();
    // The recorder vanishes after the exchange has begun, so the exchange that the download waits
    // for goes unanswered.
    h.recorder.present = false;
    h.time.advanceBy(100);
    h.clickDownload();
    h.time.advanceBy(2000);
    // One notice covers both the failed exchange and the download dropped with it.
    EXPECT_EQ(h.view.noticeCount, 1);
    EXPECT_FALSE(h.view.busyVisible);
    EXPECT_FALSE(h.link.downloadInProgress());
    EXPECT_NE(h.line.written.back(), cmdDownloadLog);
}

TEST(LogDownload, RefusedCommandAwaitsNoTransfer) {
    Ready h;
    h.clickCyclic();
    h.line.failWrite = true;
    h.clickDownload();
    ASSERT_EQ(h.errors, std::vector<std::string>{"WriteFile function failed (win error code: 5)"});
    EXPECT_FALSE(h.view.busyVisible);  // the download ended before it began
    // Cyclic reading is off although the command was refused, so a failed start does not turn it
    // back on.
    EXPECT_FALSE(h.timer2.enabled());
    EXPECT_FALSE(h.view.led);
    EXPECT_FALSE(h.link.downloadInProgress());
    h.line.failWrite = false;
    h.clickRead();  // the line is free at once
    h.time.advanceBy(2000);
    // The count still stands at the one error from the refused command: the later reading worked
    // without error or notice.
    EXPECT_EQ(h.errors.size(), 1u);
    EXPECT_EQ(h.view.noticeCount, 0);
}

TEST(LogDownload, RefusedCommandOfAWaitingDownloadEndsIt) {
    Ready h;
    h.clickRead();
    h.time.advanceBy(100);  // waiting for the temperature
    h.clickDownload();
    // Writing fails only after the click was accepted, so the refusal meets the waiting download
    // when its command is finally sent.
    h.line.failWrite = true;
    h.time.advanceBy(850);  // the reading step, then the refused command
    ASSERT_EQ(h.errors, std::vector<std::string>{"WriteFile function failed (win error code: 5)"});
    EXPECT_FALSE(h.view.busyVisible);
    EXPECT_FALSE(h.link.downloadInProgress());

    // The next click is a fresh download.
    h.line.failWrite = false;
    h.clickDownload();
    EXPECT_EQ(h.line.written.back(), cmdDownloadLog);
    h.time.advanceBy(1000);
    EXPECT_TRUE(h.state.LogReady);
}

TEST(LogDownload, StaleBytesBeforeTheCommandAreNotTakenForTheTransfer) {
    Ready h;
    h.line.deliver(Bytes{0x01, 0x02, 0x03});
    h.clickDownload();
    h.time.advanceBy(1000);
    // Were the three old bytes kept, the month would read 1 and all later fields would be shifted
    // by three bytes.
    EXPECT_EQ(h.state.StartMonth, 3);
    EXPECT_EQ(h.state.SampleEnd, 3);
}

}  // namespace
}  // namespace kalorvis
