// The fault matrix: the recorder link end to end (emulator on a pseudo-
// terminal, real ComPort, RecorderLink, no windows), one row per way the
// recorder or the line can misbehave. Every row checks the same outcome:
// what the displays show, whether the no-device notice came, the error text,
// whether the pane holds the whole new log or stays as it was, LogReady, the
// busy window and DevicePresent.
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "tests/soak/emulator_rig.h"

namespace kalorvis {
namespace {

using emu::EmulatorOptions;
using emu::Fault;
using std::chrono::milliseconds;
using testing_support::EmulatorRig;
using testing_support::waitUntil;

// The wait for a reply that a fault may hold back. The emulator answers at
// once when it answers at all, so a reply missing after this is missing.
constexpr milliseconds kMissingReplyWait{300};
const std::string kLineGone = "WriteFile function failed (win error code: 5)";
const std::string kLineGoneWithBytesLeft = "PurgeComm function failed (win error code: 5)";

enum class Notice { No, Yes, Any };

struct Outcome {
    std::optional<std::string> shown;  // Wysw at the end; nullopt: never written
    Notice notice = Notice::No;
    std::string error;  // the text of every error box; empty: none
    int reports = 0;    // reports rendered; the pane is the whole expected log
    bool logReady = false;
    bool busyVisible = false;
    bool devicePresent = false;
};

struct FaultCase {
    const char* name;
    std::function<void(EmulatorOptions&)> configure;
    std::function<void(EmulatorRig&)> scenario;
    Outcome expected;
};

EmulatorOptions baseOptions() {
    EmulatorOptions options;
    options.temperatureTenths = 215;
    options.logStart = {3, 15, 14, 40};
    // 26.5 (bytes 09 01) puts an event character into the transfer.
    options.samples = {227, 226, 265, -242, 0, 210};
    options.paced = false;
    options.lateBy = milliseconds(1500);  // far beyond the 50 ms the test waits
    options.garbageEvery = milliseconds(25);
    return options;
}

std::vector<std::int16_t> manySamples(int count) {
    std::vector<std::int16_t> samples;
    for (int k = 0; k < count; ++k) samples.push_back(static_cast<std::int16_t>(k % 50 - 20));
    return samples;
}

void startAndRead(EmulatorRig& rig, milliseconds wait = milliseconds(5000)) {
    rig.formCreate();
    rig.completeExchange(wait);
}

void waitForReports(EmulatorRig& rig, int count) {
    ASSERT_TRUE(waitUntil([&] { return rig.view().reportReplaced >= count; }, milliseconds(15000)));
}

// Waits until the paced emulator is part-way through a transfer.
void waitForTransferUnderWay(EmulatorRig& rig, std::uint64_t sentBefore) {
    ASSERT_TRUE(waitUntil([&] { return rig.emulator().counters().bytesSent >= sentBefore + 100; }));
}

// After the line went away with a download awaited, the link keeps off the
// line until the download has been silent long enough (bytes that were still
// moving into the queue count as a sign of life); then a reading request
// takes the line back and meets the failure.
void readAfterSilence(EmulatorRig& rig) {
    for (int attempt = 0; attempt < 3 && rig.errors().empty(); ++attempt) {
        rig.advanceClock(6000);
        rig.clickRead();
    }
}

const std::string kShown215 = " T: 21,5 C";

const FaultCase kCases[] = {
    {"SilentRecorder",
     [](EmulatorOptions& o) { o.fault = Fault::Silent; },
     [](EmulatorRig& rig) {
         startAndRead(rig, kMissingReplyWait);
         rig.clickDownload();  // no recorder: the notice only
         EXPECT_EQ(rig.emulator().counters().downloads, 0);
     },
     {std::nullopt, Notice::Yes, "", 0, false, false, false}},

    {"WrongAcknowledgement",
     [](EmulatorOptions& o) { o.fault = Fault::NoAck; },
     [](EmulatorRig& rig) {
         startAndRead(rig, kMissingReplyWait);
         rig.clickRead();
         rig.completeExchange(kMissingReplyWait);
     },
     {std::nullopt, Notice::Yes, "", 0, false, false, false}},

    {"ShortReplies",
     [](EmulatorOptions& o) { o.fault = Fault::Short; },
     [](EmulatorRig& rig) {
         // Half an acknowledgement is none; the leftover 3 is never shown as 0,3.
         startAndRead(rig, kMissingReplyWait);
         rig.clickRead();
         rig.completeExchange(kMissingReplyWait);
     },
     {std::nullopt, Notice::Yes, "", 0, false, false, false}},

    {"LateReplies",
     [](EmulatorOptions& o) { o.fault = Fault::Late; },
     [](EmulatorRig& rig) {
         startAndRead(rig, milliseconds(50));
         // The late acknowledgement arrives after its step; the next request
         // must not take it for its own.
         ASSERT_TRUE(waitUntil([&] { return rig.queued() >= 2; }));
         rig.clickRead();
         rig.completeExchange(milliseconds(50));
         EXPECT_GE(rig.view().noticeCount, 2);
     },
     {std::nullopt, Notice::Yes, "", 0, false, false, false}},

    {"HangUpDuringLog",
     [](EmulatorOptions& o) { o.fault = Fault::HangupDuringLog; },
     [](EmulatorRig& rig) {
         startAndRead(rig);
         rig.clickDownload();
         ASSERT_TRUE(waitUntil([&] { return rig.emulator().finished(); }));
         readAfterSilence(rig);
     },
     {kShown215, Notice::No, kLineGone, 0, false, true, true}},

    {"GarbageOnTheLine",
     [](EmulatorOptions& o) { o.fault = Fault::Garbage; },
     [](EmulatorRig& rig) {
         // Unsolicited bytes (TABs among them) may spoil an exchange now and
         // then; a reading goes through in the end, and the event characters
         // while idle never start a decode.
         rig.formCreate();
         rig.completeExchange(milliseconds(50));
         for (int attempt = 0; attempt < 50; ++attempt) {
             if (rig.view().temperatureText == kShown215) break;
             rig.clickRead();
             rig.completeExchange(milliseconds(50));
         }
         ASSERT_TRUE(waitUntil([&] { return rig.emulator().counters().garbageBursts >= 8; }));
     },
     {kShown215, Notice::Any, "", 0, false, false, true}},

    {"EventCharacterInEveryField",
     [](EmulatorOptions& o) {
         o.logStart = {9, 9, 9, 0};              // September, the 9th, 9 o'clock
         o.samples = {265, 265, -242, 2329, 9};  // 09 01, 19 09, 09 00
     },
     [](EmulatorRig& rig) {
         startAndRead(rig);
         rig.clickDownload();
         waitForReports(rig, 1);
         const auto lines = rig.view().reportLines;
         ASSERT_GE(lines.size(), 10u);
         EXPECT_EQ(lines[4].rfind("9 wrzesień ", 0), 0u) << lines[4];
         EXPECT_EQ(lines[9], "         9.00                 26,5 °C");
     },
     {kShown215, Notice::No, "", 1, true, false, true}},

    {"MoreSamplesThanTheTableHolds",
     [](EmulatorOptions& o) { o.samples = manySamples(450); },
     [](EmulatorRig& rig) {
         startAndRead(rig);
         rig.clickDownload();
         waitForReports(rig, 1);
         const auto state = rig.state();
         EXPECT_EQ(state.SampleEnd, 400);
         EXPECT_EQ(state.Samples[400], wordToTemperature(2500));
         EXPECT_EQ(rig.view().reportLines.size(), 9u + 399u);
     },
     {kShown215, Notice::No, "", 1, true, false, true}},

    {"HangUpWhileIdle",
     nullptr,
     [](EmulatorRig& rig) {
         startAndRead(rig);
         rig.pullCable();
         rig.clickRead();
         rig.clickDownload();
     },
     {kShown215, Notice::No, kLineGone, 0, false, true, true}},

    {"HangUpWhileATransferArrives",
     [](EmulatorOptions& o) {
         o.paced = true;
         o.samples = manySamples(399);
     },
     [](EmulatorRig& rig) {
         startAndRead(rig);
         rig.clickDownload();
         waitForReports(rig, 1);
         rig.clickDownload();
         waitForTransferUnderWay(rig, rig.emulator().counters().bytesSent);
         rig.pullCable();
         std::this_thread::sleep_for(milliseconds(100));
         readAfterSilence(rig);
         // The first log stays whole: nothing of the broken one was decoded.
         // The request finds the broken transfer's bytes in the queue, and
         // clearing them is what meets the failure.
     },
     {kShown215, Notice::No, kLineGoneWithBytesLeft, 1, true, true, true}},

    {"SecondDownloadWhileTheFirstArrives",
     [](EmulatorOptions& o) {
         o.paced = true;
         o.samples = manySamples(399);
     },
     [](EmulatorRig& rig) {
         startAndRead(rig);
         rig.clickDownload();
         waitForTransferUnderWay(rig, rig.emulator().counters().bytesSent);
         rig.clickDownload();
         waitForReports(rig, 1);
         std::this_thread::sleep_for(milliseconds(100));
         EXPECT_EQ(rig.emulator().counters().downloads, 1);
     },
     {kShown215, Notice::No, "", 1, true, false, true}},

    {"CyclicReadingSwitchedOnDuringADownload",
     [](EmulatorOptions& o) {
         o.paced = true;
         o.samples = manySamples(399);
     },
     [](EmulatorRig& rig) {
         startAndRead(rig);
         rig.clickDownload();
         waitForTransferUnderWay(rig, rig.emulator().counters().bytesSent);
         rig.clickCyclic();
         const int greetings = rig.emulator().counters().greetings;
         rig.tick2();  // keeps off the line while the transfer arrives
         rig.tick4();
         waitForReports(rig, 1);
         EXPECT_EQ(rig.emulator().counters().greetings, greetings);
         EXPECT_TRUE(rig.timer2Enabled());
         EXPECT_TRUE(rig.view().led);
         // The next cyclic tick reads again.
         rig.emulator().setTemperatureTenths(-53);
         rig.tick2();
         rig.completeExchange();
         EXPECT_EQ(rig.view().temperatureText, " T: -5,3 C");
         rig.emulator().setTemperatureTenths(215);
         rig.tick2();
         rig.completeExchange();
     },
     {kShown215, Notice::No, "", 1, true, false, true}},
};

// Failure messages name the row rather than dump its bytes.
void PrintTo(const FaultCase& c, std::ostream* os) {
    *os << c.name;
}

class FaultMatrix : public ::testing::TestWithParam<FaultCase> {};

TEST_P(FaultMatrix, EndsSafelyWithTheRightNoticeAndAWholeOrUntouchedLog) {
    const FaultCase& c = GetParam();
    EmulatorOptions options = baseOptions();
    if (c.configure) c.configure(options);
    EmulatorRig rig(options);
    const auto expectedReport = rig.expectedReport();

    c.scenario(rig);
    if (::testing::Test::HasFatalFailure()) return;

    const Outcome& want = c.expected;
    const auto view = rig.view();
    const auto state = rig.state();
    EXPECT_EQ(view.temperatureText, want.shown);
    if (want.shown) {
        // The title and the meter show the same reading as the display.
        EXPECT_TRUE(view.title.has_value());
        EXPECT_TRUE(view.meter.has_value());
    } else {
        EXPECT_FALSE(view.title.has_value());
        EXPECT_FALSE(view.meter.has_value());
    }
    if (want.notice == Notice::No) {
        EXPECT_EQ(view.noticeCount, 0);
    } else if (want.notice == Notice::Yes) {
        EXPECT_GE(view.noticeCount, 1);
    }

    const auto errors = rig.errors();
    if (want.error.empty()) {
        EXPECT_TRUE(errors.empty()) << errors.front();
    } else {
        EXPECT_FALSE(errors.empty());
        for (const auto& e : errors) EXPECT_EQ(e, want.error);
    }

    EXPECT_EQ(view.reportReplaced, want.reports);
    if (want.reports > 0) {
        EXPECT_EQ(view.reportLines, expectedReport);
        EXPECT_EQ(static_cast<std::size_t>(state.SampleEnd), expectedReport.size() - 9 + 1);
    } else {
        EXPECT_TRUE(view.reportLines.empty());
        EXPECT_EQ(state.SampleEnd, 0);
    }
    EXPECT_EQ(state.LogReady, want.logReady);
    EXPECT_EQ(view.busyVisible, want.busyVisible);
    EXPECT_EQ(state.DevicePresent, want.devicePresent);
    const int interval = rig.timer4Interval();
    EXPECT_TRUE(interval == 20 || interval == 30 || interval == 900) << interval;
}

INSTANTIATE_TEST_SUITE_P(Cases, FaultMatrix, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kalorvis
