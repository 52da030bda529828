/*
 * Tests the quiet download, which fetches the recorder's log without touching what the user sees,
 * on a simulated line and clock. Downloaded first lets the user fetch kFirstLog, then puts
 * kSecondLog into the recorder and notes the state, so anything the quiet fetch changes shows up
 * as a difference. The tests start fetchLogQuietly, advance the clock through a transfer sent in
 * small chunks, and look for the outcome in view.arrivals or view.quietFailures. Clicks and line
 * failures are placed before or inside that transfer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "tests/support/link_harness.h"

namespace kalorvis {
namespace {

using testing_support::LinkHarness;
using Bytes = std::vector<std::uint8_t>;

// Written out from the protocol: 15 March, 14:40, samples 22.7 and 22.6, C4 09.
const Bytes kFirstLog{0x03, 0x0F, 0x0E, 0x28, 0xE3, 0x00, 0xE2, 0x00, 0xC4, 0x09};
// 16 March, 8:00, samples -1.8, 0.5 and 9.0 (a TAB inside a sample).
const Bytes kSecondLog{0x03, 0x10, 0x08, 0x00, 0xEE, 0xFF, 0x05, 0x00, 0x5A, 0x00, 0xC4, 0x09};

// Everything of the device state a download writes.
struct LogSnapshot {
    // The defaulted comparison covers every member, so a field added here is compared at once and
    // has to be filled in snapshot() too.
    std::vector<TempValue> samples;
    std::int16_t sampleIndex, sampleEnd, startMonth, startDay, logHour, logMinute;
    bool logReady;
    bool operator==(const LogSnapshot&) const = default;
};

LogSnapshot snapshot(const DeviceState& s) {
    // The values go in by position and several share a type, so a swapped pair would still
    // compile. Keep the order of the struct.
    LogSnapshot snap{{},         s.SampleIndex, s.SampleEnd, s.StartMonth,
                     s.StartDay, s.LogHour,     s.LogMinute, s.LogReady};
    // Both bounds are included, and the whole table is copied rather than just the valid samples,
    // so a stray write past the end of the log is noticed too.
    for (int k = SampleTable::kFirst; k <= SampleTable::kLast; ++k)
        snap.samples.push_back(s.Samples[k]);
    return snap;
}

long downloadCommands(const LinkHarness& h) {
    // Counts over everything written since the harness started: the first download in Downloaded
    // already makes it 1.
    return std::count(h.line.written.begin(), h.line.written.end(), cmdDownloadLog);
}

// The recorder answers; the user downloaded the first log into the pane; the
// recorder now holds the second.
struct Downloaded : LinkHarness {
    // The order matters. Cyclic reading is switched on after the download, because a download
    // click leaves it off, and the values to compare with are noted last, when the first log is on
    // show.
    explicit Downloaded(bool cyclic) {
        startAndSettle();
        recorder.logTransfer = kFirstLog;
        clickDownload();
        time.advanceBy(1000);
        EXPECT_TRUE(state.LogReady);
        if (cyclic) clickCyclic();
        recorder.logTransfer = kSecondLog;
        before = snapshot(state);
        reportsBefore = view.reportReplaced;
        paneBefore = view.reportLines;
        busyBefore = view.busyShown;
        arrivalsBefore = view.arrivals.size();
    }
    // The pane, the state, the busy window and the boxes are as they were.
    void expectNothingShown() const {
        // Counters that the first download moved are compared with their noted values; notices and
        // errors must be zero outright. Arrivals are left out, since that is where a quiet log is
        // handed up.
        EXPECT_EQ(snapshot(state), before);
        EXPECT_EQ(view.reportReplaced, reportsBefore);
        EXPECT_EQ(view.reportLines, paneBefore);
        EXPECT_EQ(view.busyShown, busyBefore);
        EXPECT_FALSE(view.busyVisible);
        EXPECT_EQ(view.noticeCount, 0);
        EXPECT_TRUE(errors.empty());
    }
    LogSnapshot before;
    int reportsBefore = 0;
    std::vector<std::string> paneBefore;
    int busyBefore = 0;
    std::size_t arrivalsBefore = 0;
};

// The parameter says whether cyclic reading is on before the fetch; it must be the same
// afterwards.
class QuietFetchTest : public ::testing::TestWithParam<bool> {};

TEST_P(QuietFetchTest, HandsTheLogUpAndShowsNothingAndGivesCyclicReadingBack) {
    const bool cyclic = GetParam();
    Downloaded h(cyclic);
    // The 12 bytes come in four chunks 100 ms apart. The last sample, 5A 00, is split between the
    // third and the fourth, so the receiver has to join it.
    h.recorder.logChunkBytes = 3;
    h.recorder.logChunkSpacingMs = 100;
    h.time.advanceBy(1500);  // out of any cyclic exchange
    h.run([&] { EXPECT_TRUE(h.link.fetchLogQuietly()); });
    // These checks apply only if the transfer is already under way when the call returns; those
    // after the wait apply either way.
    if (h.link.quietDownloadInProgress()) {
        // Paused for the transfer: Timer2 off, Led1 as it was.
        EXPECT_FALSE(h.timer2.enabled());
        EXPECT_EQ(h.view.led, cyclic);
        EXPECT_FALSE(h.link.downloadInProgress());
    }
    h.time.advanceBy(6000);

    EXPECT_FALSE(h.link.quietDownloadInProgress());
    ASSERT_EQ(h.view.arrivals.size(), h.arrivalsBefore + 1);
    const auto& arrival = h.view.arrivals.back();
    EXPECT_TRUE(arrival.quiet);
    EXPECT_EQ(arrival.rawBytes, kSecondLog);
    EXPECT_EQ(arrival.transfer.day, 16);
    // Each sample is a signed 16 bit word, low byte first: EE FF is 0xFFEE, or -18, then 05 00 is
    // 5 and 5A 00 is 90.
    EXPECT_EQ(arrival.transfer.samples, (std::vector<std::int16_t>{-18, 5, 90}));
    EXPECT_TRUE(h.view.quietFailures.empty());
    h.expectNothingShown();
    EXPECT_EQ(h.timer2.enabled(), cyclic);
    EXPECT_EQ(h.view.led, cyclic);
    // Timer4 may run for something else; only its download interval would mean that the watch over
    // the transfer was left on.
    EXPECT_FALSE(h.timer4.enabled() && h.timer4.interval() == kDownloadWatchMs);

    // The line serves readings again.
    h.recorder.setTemperature(-53);
    h.clickRead();
    h.time.advanceBy(1500);
    EXPECT_EQ(h.view.temperatureText, " T: -5,3 C");
}

INSTANTIATE_TEST_SUITE_P(CyclicReading, QuietFetchTest, ::testing::Values(false, true),
                         [](const auto& p) { return std::string(p.param ? "On" : "Off"); });

TEST(QuietDownload, AClickDuringTheTransferMakesItTheUsersDownload) {
    Downloaded h(true);
    h.recorder.logChunkBytes = 2;
    h.recorder.logChunkSpacingMs = 100;
    h.time.advanceBy(1500);
    h.run([&] { h.link.fetchLogQuietly(); });
    h.time.advanceBy(300);
    // With 2 bytes every 100 ms the 12 bytes need six chunks, so the click at 300 ms falls inside
    // the transfer. The assertion stops the test if that timing no longer holds.
    ASSERT_TRUE(h.link.quietDownloadInProgress());
    h.clickDownload();
    EXPECT_TRUE(h.view.busyVisible);
    EXPECT_TRUE(h.link.downloadInProgress());
    h.time.advanceBy(3000);

    EXPECT_EQ(downloadCommands(h), 2);  // the first log's and this one: no second command
    ASSERT_EQ(h.view.arrivals.size(), h.arrivalsBefore + 1);
    EXPECT_FALSE(h.view.arrivals.back().quiet);
    EXPECT_EQ(h.view.arrivals.back().reportsBefore, h.reportsBefore);  // kept before shown
    EXPECT_EQ(h.view.reportReplaced, h.reportsBefore + 1);
    EXPECT_EQ(h.state.StartDay, 16);
    EXPECT_EQ(h.state.SampleEnd, 4);
    EXPECT_TRUE(h.state.LogReady);
    EXPECT_FALSE(h.view.busyVisible);
    // As every download click: cyclic reading stays off afterwards.
    EXPECT_FALSE(h.timer2.enabled());
    EXPECT_FALSE(h.view.led);
    EXPECT_TRUE(h.errors.empty());
    EXPECT_TRUE(h.view.quietFailures.empty());
}

TEST(QuietDownload, ReadingRequestsKeepOffTheLineDuringTheTransfer) {
    Downloaded h(false);
    h.recorder.logChunkBytes = 2;
    h.recorder.logChunkSpacingMs = 100;
    h.run([&] { h.link.fetchLogQuietly(); });
    h.time.advanceBy(200);
    // Anything written from here to the end of the transfer could draw an answer into the middle
    // of the log. Neither click may therefore add a byte.
    const std::size_t writtenBefore = h.line.written.size();
    h.clickRead();
    h.clickCyclic();  // on while paused: given back as on
    // The light shows the user's wish at once, while Timer2 waits for the transfer to end. What is
    // given back is the latest wish, not the setting from before the fetch.
    EXPECT_TRUE(h.view.led);
    EXPECT_FALSE(h.timer2.enabled());
    EXPECT_EQ(h.line.written.size(), writtenBefore);
    h.time.advanceBy(3000);
    ASSERT_EQ(h.view.arrivals.size(), h.arrivalsBefore + 1);
    EXPECT_EQ(h.view.arrivals.back().rawBytes, kSecondLog);
    EXPECT_TRUE(h.timer2.enabled());
    h.expectNothingShown();
}

TEST(QuietDownload, WaitsForALiveExchangeAndAUsersDownload) {
    Downloaded h(false);
    h.clickRead();
    // True means that the request was accepted, not that it has started: the download command goes
    // out only after the reading is finished.
    h.run([&] { EXPECT_TRUE(h.link.fetchLogQuietly()); });
    EXPECT_EQ(downloadCommands(h), 1);  // not yet: the exchange has the line
    h.time.advanceBy(3000);
    EXPECT_EQ(downloadCommands(h), 2);
    ASSERT_EQ(h.view.arrivals.size(), h.arrivalsBefore + 1);
    EXPECT_TRUE(h.view.arrivals.back().quiet);
    EXPECT_EQ(h.view.temperatureText, " T: 27 C");
    h.expectNothingShown();

    // The user's download under way brings the log itself: nothing started.
    h.clickDownload();
    // False tells the caller that no quiet fetch will follow. The total of 3 commands below is the
    // first log, the quiet fetch and this click.
    h.run([&] { EXPECT_FALSE(h.link.fetchLogQuietly()); });
    EXPECT_FALSE(h.link.quietDownloadInProgress());
    h.time.advanceBy(3000);
    EXPECT_EQ(downloadCommands(h), 3);
    EXPECT_FALSE(h.view.arrivals.back().quiet);
}

// One way for a quiet fetch to fail. In the cases below a LineError brings a detail text, while
// Stalled and NoRecorder have none.
struct FailureCase {
    const char* name;
    std::function<void(Downloaded&)> arrange;  // before the fetch
    std::function<void(Downloaded&)> during;   // 300 ms into it
    QuietDownloadFailure why;
    bool withDetail;
};

class QuietFailureTest : public ::testing::TestWithParam<FailureCase> {};

TEST_P(QuietFailureTest, EndsWithoutABoxOrANoticeAndTheNextFetchWorks) {
    const FailureCase& c = GetParam();
    Downloaded h(true);
    h.recorder.logChunkBytes = 2;
    h.recorder.logChunkSpacingMs = 100;
    h.time.advanceBy(1500);
    c.arrange(h);
    h.run([&] { h.link.fetchLogQuietly(); });
    h.time.advanceBy(300);
    c.during(h);
    // Without an answer only the passing of time ends the fetch, so the wait has to outlast the
    // stall limit. The failure must be reported exactly once by then.
    h.time.advanceBy(7000);

    EXPECT_FALSE(h.link.quietDownloadInProgress());
    ASSERT_EQ(h.view.quietFailures.size(), 1u);
    EXPECT_EQ(h.view.quietFailures[0].why, c.why);
    EXPECT_EQ(!h.view.quietFailures[0].detail.empty(), c.withDetail);
    EXPECT_EQ(h.view.arrivals.size(), h.arrivalsBefore);
    // Part of the log may have arrived before the failure; none of it may reach the device state.
    EXPECT_EQ(snapshot(h.state), h.before);
    EXPECT_EQ(h.view.reportReplaced, h.reportsBefore);
    EXPECT_EQ(h.view.busyShown, h.busyBefore);
    EXPECT_EQ(h.view.noticeCount, 0);
    EXPECT_TRUE(h.view.led);  // cyclic reading given back (or never taken)

    // Everything mended: the next quiet fetch brings the log.
    h.line.failWrite = false;
    h.line.failOpen = false;
    h.recorder.answersDownload = true;
    h.time.advanceBy(5000);  // a cyclic tick reopens a line that went, and reads
    EXPECT_TRUE(h.state.DevicePresent);
    h.view.noticeCount = 0;
    h.run([&] { h.link.fetchLogQuietly(); });
    h.time.advanceBy(6000);
    ASSERT_EQ(h.view.arrivals.size(), h.arrivalsBefore + 1);
    EXPECT_EQ(h.view.arrivals.back().rawBytes, kSecondLog);
    EXPECT_TRUE(h.timer2.enabled());
}

// Stands in where a case has nothing to do at one of the two moments. The test calls both
// functions unconditionally, and an empty std::function would throw.
void nothing(Downloaded&) {}

INSTANTIATE_TEST_SUITE_P(
    Failures, QuietFailureTest,
    ::testing::Values(FailureCase{"Stall",
                                  [](Downloaded& h) { h.recorder.answersDownload = false; },
                                  nothing, QuietDownloadFailure::Stalled, false},
                      FailureCase{"LineGoneMidTransfer", nothing,
                                  [](Downloaded& h) {
                                      h.line.gone = true;
                                      h.line.failOpen = true;
                                      h.line.deliver({0x00});  // the read that meets the failure
                                  },
                                  QuietDownloadFailure::LineError, true},
                      FailureCase{"RefusedCommand", [](Downloaded& h) { h.line.failWrite = true; },
                                  nothing, QuietDownloadFailure::LineError, true},
                      FailureCase{"NoRecorderKnown",
                                  [](Downloaded& h) { h.state.DevicePresent = false; }, nothing,
                                  QuietDownloadFailure::NoRecorder, false},
                      FailureCase{"LineAwayAndNotReopened",
                                  [](Downloaded& h) {
                                      // The same two switches as in LineGoneMidTransfer, but set
                                      // before the fetch, so the failure is met at the start and
                                      // no byte has to be delivered to reveal it.
                                      h.line.gone = true;
                                      h.line.failOpen = true;
                                  },
                                  nothing, QuietDownloadFailure::LineError, true}),
    [](const auto& p) { return std::string(p.param.name); });

}  // namespace
}  // namespace kalorvis
