// Getting the line back after its device went away or never opened: the next
// request opens the port again, once, and the error box comes once per
// outage for ticks, on every click, and again after a success in between or
// a changed cause. On virtual time, so a minute of cyclic reading is counted
// rather than timed.
#include <gtest/gtest.h>

#include <cerrno>

#include "tests/support/link_harness.h"

namespace kalorvis {
namespace {

using testing_support::LinkHarness;
using Bytes = std::vector<std::uint8_t>;

const std::string kOpenFailed = "Unable to open com port (win error code: 5)";
const std::string kReadFailed = "ReadFile function failed (win error code: 5)";

// A harness that counts the ticks of Timer4 that find the line down: more
// than one in a row would be a loop on a dead line.
struct Recovering : LinkHarness {
    Recovering() {
        timer4.onTick([this] {
            const bool down = !line.connected() || line.failed();
            ticksWhileDown = down ? ticksWhileDown + 1 : 0;
            mostTicksWhileDown = std::max(mostTicksWhileDown, ticksWhileDown);
            run([this] { link.Timer4Timer(); });
        });
        startAndSettle();
        EXPECT_EQ(view.temperatureText, " T: 27 C");
    }
    // The adapter is pulled: the device goes, and the port with it.
    void pullCable() {
        line.gone = true;
        line.failOpen = true;
    }
    void plugIn() { line.failOpen = false; }

    int ticksWhileDown = 0;
    int mostTicksWhileDown = 0;
};

// Where the line is when its device goes, and the error that first shows it.
struct OutageCase {
    const char* name;
    std::function<void(Recovering&)> leadUp;  // ends just before the cable goes
    std::string firstError;
};

void PrintTo(const OutageCase& c, std::ostream* os) {
    *os << c.name;
}

class OutageTest : public ::testing::TestWithParam<OutageCase> {};

TEST_P(OutageTest, OneBoxWhileAwayOneOpeningPerTickThenReadingsAgain) {
    const OutageCase& c = GetParam();
    Recovering h;
    h.clickCyclic();
    h.time.advanceBy(4000 - 1500);  // time for an exchange before the next tick
    c.leadUp(h);
    const int opensBefore = h.line.openCalls;
    const int ticksBefore = h.timer2.tickCount();
    h.pullCable();

    // Over a minute away with cyclic reading on: one box, one opening a tick.
    h.time.advanceBy(61000);
    ASSERT_EQ(h.errors, std::vector<std::string>{c.firstError});
    const int ticks = h.timer2.tickCount() - ticksBefore;
    EXPECT_GE(ticks, 15);
    EXPECT_EQ(h.line.openCalls - opensBefore, ticks);
    EXPECT_LE(h.mostTicksWhileDown, 1);
    EXPECT_FALSE(h.timer4.enabled());
    EXPECT_FALSE(h.view.busyVisible);
    EXPECT_FALSE(h.link.downloadInProgress());
    EXPECT_EQ(h.view.noticeCount, 0);
    EXPECT_EQ(h.view.temperatureText, " T: 27 C");  // the last reading stays
    EXPECT_TRUE(h.timer4.interval() == kAckWaitMs || h.timer4.interval() == kFirstAckWaitMs);

    // Back on the same port: the next tick reads the new temperature.
    h.plugIn();
    h.recorder.setTemperature(-53);
    h.time.advanceBy(4000 + 1000);
    EXPECT_EQ(h.view.temperatureText, " T: -5,3 C");
    EXPECT_EQ(h.errors.size(), 1u);

    // A success came in between: the next outage has its own box (with the
    // text of whatever met the failure first), and again only one.
    h.pullCable();
    h.time.advanceBy(12000);
    EXPECT_EQ(h.errors.size(), 2u);
}

INSTANTIATE_TEST_SUITE_P(
    Moments, OutageTest,
    ::testing::Values(OutageCase{"Idle", [](Recovering&) {}, kOpenFailed},
                      OutageCase{"WaitingForTheAcknowledgement",
                                 [](Recovering& h) {
                                     h.clickRead();
                                     h.time.advanceBy(3);  // the device goes before it answers
                                 },
                                 kReadFailed},
                      OutageCase{"WaitingForTheTemperature",
                                 [](Recovering& h) {
                                     h.clickRead();
                                     h.time.advanceBy(100);
                                 },
                                 kReadFailed},
                      OutageCase{"DuringADownload",
                                 [](Recovering& h) {
                                     h.recorder.logChunkBytes = 2;
                                     h.recorder.logChunkSpacingMs = 100;
                                     h.clickDownload();
                                     h.clickCyclic();  // the download stopped it; on again
                                     h.time.advanceBy(300);
                                     ASSERT_TRUE(h.link.downloadInProgress());
                                     ASSERT_TRUE(h.view.busyVisible);
                                 },
                                 kReadFailed}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(LineRecovery, EveryClickDuringAnOutageGetsItsAnswer) {
    Recovering h;
    h.pullCable();
    h.clickRead();
    h.clickRead();
    h.clickDownload();
    EXPECT_EQ(h.errors, (std::vector<std::string>{kOpenFailed, kOpenFailed, kOpenFailed}));
    EXPECT_EQ(h.line.openCalls, 1 + 3);
    // The download ended before it began: no busy window, no notice.
    EXPECT_EQ(h.view.busyShown, 0);
    EXPECT_EQ(h.view.noticeCount, 0);
    EXPECT_FALSE(h.timer4.enabled());
}

TEST(LineRecovery, AChangedCauseShowsAgainTheSameCauseDoesNot) {
    Recovering h;
    h.clickCyclic();
    h.pullCable();
    h.line.errorCode = 2;  // no such device
    h.time.advanceBy(8000);
    h.line.errorCode = 13;  // back, but not for this user
    h.time.advanceBy(8000);
    h.line.errorCode = 2;
    h.time.advanceBy(4000);
    EXPECT_EQ(h.errors, (std::vector<std::string>{
                            "Unable to open com port (win error code: 2)",
                            "Unable to open com port (win error code: 13)",
                            "Unable to open com port (win error code: 2)",
                        }));
}

TEST(LineRecovery, APortAnotherProgramHoldsIsToldApartFromOtherRefusals) {
    const struct {
        int code;
        bool held;
    } cases[] = {{EBUSY, true}, {EAGAIN, true}, {ENOENT, false}, {EACCES, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        Recovering h;
        h.line.setPortName("/dev/ttyUSB0");
        h.clickCyclic();
        EXPECT_FALSE(h.link.portHeldByAnother());
        h.pullCable();
        h.line.errorCode = c.code;
        h.time.advanceBy(8000);
        EXPECT_EQ(h.link.portHeldByAnother(), c.held);
        h.plugIn();
        h.time.advanceBy(8000);
        EXPECT_FALSE(h.link.portHeldByAnother()) << "the port opened again";
    }
}

TEST(LineRecovery, DownloadClickOpensTheLineAgainAndSendsTheCommand) {
    Recovering h;
    h.pullCable();
    h.plugIn();  // back before anyone asked
    h.clickDownload();
    EXPECT_TRUE(h.errors.empty());
    EXPECT_EQ(h.line.openCalls, 2);
    EXPECT_EQ(h.line.written.back(), cmdDownloadLog);
    h.time.advanceBy(1000);
    EXPECT_TRUE(h.state.LogReady);
    EXPECT_FALSE(h.view.busyVisible);
}

TEST(LineRecovery, ProgramStartedBeforeThePortExistsTakesItUpOnceItAppears) {
    LinkHarness h;
    h.line.failOpen = true;
    h.start();
    h.clickCyclic();
    h.time.advanceBy(20000);
    EXPECT_EQ(h.errors, std::vector<std::string>{kOpenFailed});
    EXPECT_EQ(h.line.openCalls, 1 + 5);
    h.line.failOpen = false;
    h.time.advanceBy(5000);
    EXPECT_EQ(h.view.temperatureText, " T: 27 C");
    EXPECT_TRUE(h.state.DevicePresent);
    EXPECT_EQ(h.errors.size(), 1u);
}

// Leftover bytes on a line that refuses to clear them: the request's error is
// its write's, and the leftovers do not stay to fail every later request.
struct LeftoverCase {
    const char* name;
    bool download;
};

void PrintTo(const LeftoverCase& c, std::ostream* os) {
    *os << c.name;
}

class LeftoverTest : public ::testing::TestWithParam<LeftoverCase> {};

TEST_P(LeftoverTest, RefusedClearingReportsTheWriteAndLeavesNothingBehind) {
    LinkHarness h;
    h.startAndSettle();
    h.line.deliver(Bytes{0x55, 0x66, 0x77});
    h.line.failClear = true;
    h.line.failWrite = true;
    if (GetParam().download) {
        h.clickDownload();
    } else {
        h.clickRead();
    }
    EXPECT_EQ(h.errors, std::vector<std::string>{"WriteFile function failed (win error code: 5)"});
    EXPECT_EQ(h.line.inputCount(), 0u);
    EXPECT_FALSE(h.view.busyVisible);

    // The line works again: nothing of the old bytes turns up.
    h.line.failWrite = false;
    h.line.failClear = false;
    h.recorder.setTemperature(215);
    h.clickRead();
    h.time.advanceBy(2000);
    EXPECT_EQ(h.errors.size(), 1u);
    EXPECT_EQ(h.view.temperatureText, " T: 21,5 C");
}

INSTANTIATE_TEST_SUITE_P(Requests, LeftoverTest,
                         ::testing::Values(LeftoverCase{"Reading", false},
                                           LeftoverCase{"Download", true}),
                         [](const auto& param) { return std::string(param.param.name); });

}  // namespace
}  // namespace kalorvis
