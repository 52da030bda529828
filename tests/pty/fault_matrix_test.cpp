// The fault matrix: the recorder link end to end (emulator on a pseudo-
// terminal, real ComPort, RecorderLink, no windows), one row per way the
// recorder or the line can misbehave. Every row checks the same outcome:
// what the displays show, whether the no-device notice came, the error boxes,
// whether the pane holds the whole new log or stays as it was, LogReady, the
// busy window and DevicePresent; then what the next reading request does.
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
// The line failed under a transfer: the download's read meets it.
const std::string kReadGone = "ReadFile function failed (win error code: 5)";
// A request on a line whose device went away opens the port again; with
// the recorder still away its name is gone.
const std::string kPortGone = "Unable to open com port (win error code: 2)";

enum class Notice { No, Yes, Any };

// What the next reading request does once the row's scenario is over.
enum class Next {
    Reads,      // shows the recorder's new temperature, no notice, no box
    Notice,     // the no-device notice again, displays unchanged
    OpenFails,  // one box, the port being away; nothing else changes
    Any,        // no crash, no hang
};

struct Outcome {
    std::optional<std::string> shown;  // Wysw at the end; nullopt: never written
    Notice notice = Notice::No;
    std::vector<std::string> errors;  // the texts of the error boxes, in order
    int reports = 0;                  // reports rendered; the pane is the whole expected log
    bool logReady = false;
    bool busyVisible = false;
    bool devicePresent = false;
    Next next = Next::Any;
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

// A whole first log, then a second download that the row lets go wrong.
void firstLogThenSecondUnderWay(EmulatorRig& rig) {
    startAndRead(rig);
    rig.clickDownload();
    waitForReports(rig, 1);
    rig.clickDownload();
    waitForTransferUnderWay(rig, rig.emulator().counters().bytesSent);
}

// The line fails under an awaited transfer: the download's watch (Timer4)
// meets the failure on its next tick.
void watchMeetsTheFailure(EmulatorRig& rig) {
    ASSERT_TRUE(rig.waitForLineFailure());
    EXPECT_TRUE(rig.view().busyVisible);
    rig.tick4();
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
     {std::nullopt, Notice::Yes, {}, 0, false, false, false, Next::Notice}},

    {"WrongAcknowledgement",
     [](EmulatorOptions& o) { o.fault = Fault::NoAck; },
     [](EmulatorRig& rig) {
         startAndRead(rig, kMissingReplyWait);
         rig.clickRead();
         rig.completeExchange(kMissingReplyWait);
     },
     {std::nullopt, Notice::Yes, {}, 0, false, false, false, Next::Notice}},

    {"ShortReplies",
     [](EmulatorOptions& o) { o.fault = Fault::Short; },
     [](EmulatorRig& rig) {
         // Half an acknowledgement is none; the leftover 3 is never shown as 0,3.
         startAndRead(rig, kMissingReplyWait);
         rig.clickRead();
         rig.completeExchange(kMissingReplyWait);
     },
     {std::nullopt, Notice::Yes, {}, 0, false, false, false, Next::Notice}},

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
     {std::nullopt, Notice::Yes, {}, 0, false, false, false, Next::Notice}},

    {"HangUpDuringLog",
     [](EmulatorOptions& o) { o.fault = Fault::HangupDuringLog; },
     [](EmulatorRig& rig) {
         startAndRead(rig);
         rig.clickDownload();
         ASSERT_TRUE(waitUntil([&] { return rig.emulator().finished(); }));
         rig.unlink();
         // The download ends at once with the read's error: no busy window
         // left up, and the next request is handled as usual.
         watchMeetsTheFailure(rig);
     },
     {kShown215, Notice::No, {kReadGone}, 0, false, false, true, Next::OpenFails}},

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
     {kShown215, Notice::Any, {}, 0, false, false, true, Next::Any}},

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
     {kShown215, Notice::No, {}, 1, true, false, true, Next::Reads}},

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
     {kShown215, Notice::No, {}, 1, true, false, true, Next::Reads}},

    {"HangUpWhileIdle",
     nullptr,
     [](EmulatorRig& rig) {
         startAndRead(rig);
         rig.pullCable();
         ASSERT_TRUE(rig.waitForLineFailure());
         // Each click opens the port again, finds it away and says so; the
         // download shows no busy window for a line it could not open.
         rig.clickRead();
         rig.clickDownload();
     },
     {kShown215, Notice::No, {kPortGone, kPortGone}, 0, false, false, true, Next::OpenFails}},

    {"HangUpWhileATransferArrives",
     [](EmulatorOptions& o) {
         o.paced = true;
         o.samples = manySamples(399);
     },
     [](EmulatorRig& rig) {
         firstLogThenSecondUnderWay(rig);
         rig.pullCable();
         // The first log stays whole: nothing of the broken one was decoded.
         watchMeetsTheFailure(rig);
     },
     {kShown215, Notice::No, {kReadGone}, 1, true, false, true, Next::OpenFails}},

    {"TransferStallsHalfWay",
     [](EmulatorOptions& o) {
         o.paced = true;
         o.samples = manySamples(399);
     },
     [](EmulatorRig& rig) {
         firstLogThenSecondUnderWay(rig);
         rig.emulator().stop();  // the recorder stops sending; the line stays
         std::this_thread::sleep_for(milliseconds(100));
         rig.tick4();  // the watch takes in the last bytes
         rig.advanceClock(kDownloadSilenceMs - 1);
         rig.tick4();
         EXPECT_TRUE(rig.view().busyVisible);
         EXPECT_EQ(rig.view().noticeCount, 0);
         rig.advanceClock(1);
         rig.tick4();  // 5 s without a byte: the download ends with the notice
         EXPECT_FALSE(rig.downloadInProgress());
         EXPECT_FALSE(rig.timer4Enabled());
         rig.emulator().start();  // answering again, for the next request
     },
     {kShown215, Notice::Yes, {}, 1, true, false, true, Next::Reads}},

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
     {kShown215, Notice::No, {}, 1, true, false, true, Next::Reads}},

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
     {kShown215, Notice::No, {}, 1, true, false, true, Next::Reads}},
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
    EXPECT_EQ(errors, want.errors);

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

    // The next reading request.
    if (rig.emulatorPresent()) rig.emulator().setTemperatureTenths(-53);
    rig.clickRead();
    rig.completeExchange(want.next == Next::Reads ? milliseconds(5000) : kMissingReplyWait);
    const auto after = rig.view();
    const auto errorsAfter = rig.errors();
    switch (want.next) {
        case Next::Reads:
            EXPECT_EQ(after.temperatureText, " T: -5,3 C");
            EXPECT_EQ(after.noticeCount, view.noticeCount);
            EXPECT_EQ(errorsAfter, errors);
            break;
        case Next::Notice:
            EXPECT_GT(after.noticeCount, view.noticeCount);
            EXPECT_EQ(after.temperatureText, view.temperatureText);
            EXPECT_EQ(errorsAfter, errors);
            break;
        case Next::OpenFails: {
            auto expected = errors;
            expected.push_back(kPortGone);
            EXPECT_EQ(errorsAfter, expected);
            EXPECT_EQ(after.temperatureText, view.temperatureText);
            EXPECT_EQ(after.noticeCount, view.noticeCount);
            EXPECT_FALSE(rig.timer4Enabled());
            break;
        }
        case Next::Any:
            break;
    }
    EXPECT_FALSE(after.busyVisible);
    EXPECT_EQ(after.reportReplaced, view.reportReplaced);
}

INSTANTIATE_TEST_SUITE_P(Cases, FaultMatrix, ::testing::ValuesIn(kCases),
                         [](const auto& row) { return std::string(row.param.name); });

}  // namespace
}  // namespace kalorvis
