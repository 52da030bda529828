/*
 * Runs live temperature readings through LinkHarness, where time moves only by advanceBy, so each
 * wait can be checked to the millisecond. An exchange is a greeting, a Timer4 tick that checks the
 * acknowledgement and sends the measure command, and a second tick that reads the temperature and
 * shows it. AwaitingAck and ReadingPending tell which of the two steps is due, and DevicePresent
 * whether the recorder answered. The tests cover good, broken and late replies, requests that
 * overlap an exchange, cyclic reading, and a line that refuses a call.
 */
#include <gtest/gtest.h>

#include "tests/support/link_harness.h"

namespace kalorvis {
namespace {

using testing_support::LinkHarness;
using Bytes = std::vector<std::uint8_t>;

// The degree sign in UTF-8, then the letter. The literal is split because C is a hex digit:
// written together, the escape would run on as \xB0C.
const std::string kDegreeC =
    "\xC2\xB0"
    "C";

// The recorder's word counts tenths of a degree, so 215 is 21,5 C. The meter takes whole degrees,
// with halves going to the even neighbour: 21.5 gives 22, 22.5 also 22, -1.5 and -2.5 both -2.
struct ExchangeCase {
    std::int16_t word;
    const char* display;
    int meter;
    const char* titleValue;
};

class ExchangeTest : public ::testing::TestWithParam<ExchangeCase> {};

TEST_P(ExchangeTest, StartupExchangeShowsTheReadingEverywhere) {
    const ExchangeCase& c = GetParam();
    LinkHarness h;
    h.recorder.setTemperature(c.word);
    h.start();
    // Long enough for both waits, 30 ms for the acknowledgement and 900 ms for the temperature.
    h.time.advanceBy(2000);

    EXPECT_TRUE(h.errors.empty());
    EXPECT_EQ(h.line.written, (Bytes{cmdHello, cmdMeasure}));
    EXPECT_EQ(h.state.Temperature, wordToTemperature(c.word));
    EXPECT_EQ(h.view.temperatureText, c.display);
    // The value goes to the meter unclamped; the meter keeps it within its scale.
    EXPECT_EQ(h.view.meter, c.meter);
    EXPECT_EQ(h.view.title, std::string("T: ") + c.titleValue + " " + kDegreeC);
    EXPECT_EQ(h.view.noticeCount, 0);
    // The watch gets the reading once, as shown.
    EXPECT_EQ(h.view.readings, std::vector<TempValue>{wordToTemperature(c.word)});
    // A finished exchange stops the timer but leaves it ready for the next one: the interval is
    // already the shorter 20 ms wait, and AwaitingAck makes the next tick an acknowledgement step.
    EXPECT_FALSE(h.timer4.enabled());
    EXPECT_EQ(h.timer4.interval(), 20);
    EXPECT_TRUE(h.state.AwaitingAck);
    EXPECT_FALSE(h.state.ReadingPending);
    EXPECT_TRUE(h.state.DevicePresent);
}

INSTANTIATE_TEST_SUITE_P(Words, ExchangeTest,
                         ::testing::Values(ExchangeCase{270, " T: 27 C", 27, "27"},
                                           ExchangeCase{-53, " T: -5,3 C", -5, "-5,3"},
                                           ExchangeCase{215, " T: 21,5 C", 22, "21,5"},
                                           ExchangeCase{225, " T: 22,5 C", 22, "22,5"},
                                           ExchangeCase{-15, " T: -1,5 C", -2, "-1,5"},
                                           ExchangeCase{-25, " T: -2,5 C", -2, "-2,5"},
                                           ExchangeCase{600, " T: 60 C", 60, "60"},
                                           ExchangeCase{-400, " T: -40 C", -40, "-40"},
                                           ExchangeCase{3, " T: 0,3 C", 0, "0,3"}));

TEST(LiveReading, ExchangeFollowsItsTiming) {
    LinkHarness h;
    h.start();
    EXPECT_EQ(h.line.written, Bytes{cmdHello});
    EXPECT_TRUE(h.timer4.enabled());
    // Each wait is checked on both sides of its limit: nothing at 29 ms and the command at 30, no
    // display at 929 ms and the reading at 930.
    h.time.advanceBy(29);
    EXPECT_EQ(h.line.written, Bytes{cmdHello});
    h.time.advanceBy(1);  // 30 ms: the acknowledgement step
    EXPECT_EQ(h.line.written, (Bytes{cmdHello, cmdMeasure}));
    EXPECT_EQ(h.timer4.interval(), 900);
    EXPECT_TRUE(h.state.ReadingPending);
    EXPECT_FALSE(h.state.AwaitingAck);
    EXPECT_TRUE(h.state.DevicePresent);
    h.time.advanceBy(899);
    EXPECT_FALSE(h.view.temperatureText.has_value());
    h.time.advanceBy(1);  // 930 ms: the reading step
    EXPECT_EQ(h.view.temperatureText, " T: 27 C");
    EXPECT_FALSE(h.timer4.enabled());

    // Every later exchange reads the acknowledgement 20 ms after its greeting.
    h.time.advanceBy(100);
    h.clickRead();
    EXPECT_EQ(h.line.written.size(), 3u);
    h.time.advanceBy(19);
    EXPECT_EQ(h.line.written.size(), 3u);
    h.time.advanceBy(1);
    EXPECT_EQ(h.line.written.back(), cmdMeasure);
}

TEST(LiveReading, NoRecorderShowsTheNoticeAfterTheFirstTick) {
    LinkHarness h;
    h.recorder.present = false;
    h.start();
    h.time.advanceBy(29);
    EXPECT_EQ(h.view.noticeCount, 0);
    h.time.advanceBy(1);
    EXPECT_EQ(h.view.noticeCount, 1);
    EXPECT_FALSE(h.timer4.enabled());
    // No exchange has succeeded yet, so the wait is still the first one's 30 ms, not the later 20.
    EXPECT_EQ(h.timer4.interval(), 30);
    EXPECT_FALSE(h.state.DevicePresent);
    EXPECT_FALSE(h.state.AwaitingAck);
    EXPECT_FALSE(h.state.ReadingPending);
    // After the notice nothing is retried by itself: the single greeting stays the only byte sent.
    h.time.advanceBy(5000);
    EXPECT_EQ(h.line.written, Bytes{cmdHello});
    EXPECT_FALSE(h.view.temperatureText.has_value());
    EXPECT_FALSE(h.view.meter.has_value());
    EXPECT_FALSE(h.view.title.has_value());
    EXPECT_TRUE(h.errors.empty());
}

// Replies that do not come whole within their wait are no replies.
struct BadReplyCase {
    const char* name;
    Bytes ack;
    Bytes temperature;
    std::int64_t temperatureDelayMs;
    // Tells how far the exchange gets: without a whole, correct acknowledgement the greeting is
    // the last byte sent, otherwise the measure command is.
    bool measureSent;
};

class BadReplyTest : public ::testing::TestWithParam<BadReplyCase> {};

TEST_P(BadReplyTest, KeepsTheLastReadingAndReportsTheRecorderMissing) {
    const BadReplyCase& c = GetParam();
    LinkHarness h;
    // A first reading of 0.3 degrees leaves the word 3 behind in RxWord.
    h.recorder.setTemperature(3);
    h.startAndSettle();
    ASSERT_EQ(h.view.temperatureText, " T: 0,3 C");
    ASSERT_EQ(h.state.RxWord, 3);

    h.recorder.ackReply = c.ack;
    h.recorder.temperatureReply = c.temperature;
    h.recorder.temperatureDelayMs = c.temperatureDelayMs;
    h.clickRead();
    h.time.advanceBy(2000);

    EXPECT_EQ(h.view.noticeCount, 1);
    EXPECT_FALSE(h.state.DevicePresent);
    EXPECT_FALSE(h.timer4.enabled());
    EXPECT_EQ(h.timer4.interval(), 20);
    EXPECT_EQ(h.view.temperatureText, " T: 0,3 C");
    EXPECT_EQ(h.view.meter, 0);
    EXPECT_EQ(h.view.title, "T: 0,3 " + kDegreeC);
    EXPECT_EQ(h.state.Temperature, 3000);
    EXPECT_EQ(h.line.written.back(), c.measureSent ? cmdMeasure : cmdHello);
    EXPECT_TRUE(h.errors.empty());
    // A missing or broken reply is no reading for the watch.
    EXPECT_EQ(h.view.readings, std::vector<TempValue>{3000});

    // Whatever came late or broken is not taken for the next exchange's reply.
    h.recorder.ackReply = {0x03, 0x00};
    h.recorder.setTemperature(215);
    h.recorder.temperatureDelayMs = 300;
    // In the LateTemperature case the reply's 1200 ms delay outlasts the 900 ms wait but ends
    // within the 2000 ms above, so its bytes arrive before this click. Read as the
    // acknowledgement, they would fail the new exchange.
    h.clickRead();
    h.time.advanceBy(2000);
    EXPECT_EQ(h.view.temperatureText, " T: 21,5 C");
    EXPECT_EQ(h.view.noticeCount, 1);
    EXPECT_TRUE(h.state.DevicePresent);
    EXPECT_EQ(h.view.readings, (std::vector<TempValue>{3000, 215000}));
}

// The temperature bytes come low byte first: 0x0E, 0x01 is 0x010E, or 270. If a bad exchange were
// accepted, 27 C would replace the 0,3 C that has to stay.
INSTANTIATE_TEST_SUITE_P(
    Replies, BadReplyTest,
    ::testing::Values(BadReplyCase{"NoAck", {}, {0x0E, 0x01}, 300, false},
                      BadReplyCase{"HalfAck", {0x03}, {0x0E, 0x01}, 300, false},
                      BadReplyCase{"WrongAck", {0x04, 0x00}, {0x0E, 0x01}, 300, false},
                      BadReplyCase{"NoTemperature", {0x03, 0x00}, {}, 300, true},
                      BadReplyCase{"HalfTemperature", {0x03, 0x00}, {0x0E}, 300, true},
                      BadReplyCase{"LateTemperature", {0x03, 0x00}, {0x0E, 0x01}, 1200, true}),
    [](const auto& param) { return std::string(param.param.name); });

TEST(LiveReading, RequestDuringAnExchangeSendsNoSecondGreeting) {
    LinkHarness h;
    h.start();
    h.time.advanceBy(10);
    h.clickRead();  // waiting for the acknowledgement
    h.time.advanceBy(490);
    h.clickRead();  // waiting for the temperature
    // Calls the cyclic timer's handler directly, as cyclic reading is off. At 500 ms the exchange
    // still waits for its temperature, so this request too must add nothing to the line.
    h.run([&] { h.link.Timer2Timer(); });
    h.time.advanceBy(2000);
    EXPECT_EQ(h.line.written, (Bytes{cmdHello, cmdMeasure}));
    EXPECT_EQ(h.view.temperatureText, " T: 27 C");
    EXPECT_EQ(h.view.noticeCount, 0);
    EXPECT_TRUE(h.state.DevicePresent);
}

TEST(LiveReading, CyclicReadingTogglesWithItsLed) {
    LinkHarness h;
    h.startAndSettle();
    const std::size_t before = h.line.written.size();

    h.clickCyclic();
    EXPECT_TRUE(h.timer2.enabled());
    EXPECT_TRUE(h.view.led);
    h.time.advanceBy(3999);
    EXPECT_EQ(h.line.written.size(), before);  // no reading at once
    h.time.advanceBy(1);
    EXPECT_EQ(h.line.written.size(), before + 1);
    h.time.advanceBy(4000);
    // The first tick, at 4000 ms, sent only a greeting. Its measure command followed 20 ms later,
    // and the tick at 8000 ms sent the next greeting: three bytes in all.
    EXPECT_EQ(h.line.written.size(), before + 3);  // measure, then the next greeting

    h.clickCyclic();
    EXPECT_FALSE(h.timer2.enabled());
    EXPECT_FALSE(h.view.led);
    const std::size_t stopped = h.line.written.size();
    h.time.advanceBy(10000);
    EXPECT_EQ(h.line.written.size(), stopped + 1);  // the exchange under way finished

    // An odd pause, so that the next tick can't fall on the old 4000 ms rhythm by chance: the
    // period must count from the click that switches reading on.
    h.time.advanceBy(1234);
    h.clickCyclic();
    EXPECT_TRUE(h.view.led);
    EXPECT_EQ(h.timer2.dueAt(), h.time.now() + 4000);
    h.time.advanceBy(3999);
    EXPECT_EQ(h.line.written.size(), stopped + 1);
    h.time.advanceBy(1);
    EXPECT_EQ(h.line.written.back(), cmdHello);
    EXPECT_TRUE(h.errors.empty());
}

TEST(LiveReading, LineThatFailedToOpenIsOpenedAgainByTheNextRequest) {
    LinkHarness h;
    h.line.failOpen = true;
    h.start();
    ASSERT_EQ(h.errors, std::vector<std::string>{"Unable to open com port (win error code: 5)"});
    EXPECT_EQ(h.line.openCalls, 1);
    EXPECT_TRUE(h.line.written.empty());
    EXPECT_FALSE(h.timer4.enabled());
    // The acknowledgement step stays the one due even though no greeting went out, so a later
    // exchange can start from the beginning.
    EXPECT_TRUE(h.state.AwaitingAck);
    EXPECT_FALSE(h.state.ReadingPending);
    EXPECT_FALSE(h.state.DevicePresent);
    EXPECT_FALSE(h.state.LogReady);

    // A click tries the port once more and answers with the opening's error.
    h.clickRead();
    EXPECT_EQ(h.line.openCalls, 2);
    ASSERT_EQ(h.errors.size(), 2u);
    EXPECT_EQ(h.errors[1], "Unable to open com port (win error code: 5)");
    EXPECT_FALSE(h.timer4.enabled());

    // Cyclic ticks try once each, quietly: the same outage, the same error.
    h.clickCyclic();
    // Two ticks, at 4000 and 8000 ms, raise the openings from 2 to 4. Only clicks repeat an
    // unchanged error.
    h.time.advanceBy(8000);
    EXPECT_EQ(h.line.openCalls, 4);
    EXPECT_EQ(h.errors.size(), 2u);
    EXPECT_EQ(h.view.noticeCount, 0);
    EXPECT_FALSE(h.timer4.enabled());
    EXPECT_TRUE(h.line.written.empty());

    // The port appears: the next tick opens it and reads as a fresh start would.
    h.line.failOpen = false;
    // 4000 ms to the next tick, then enough for the 930 ms of a first exchange.
    h.time.advanceBy(4000 + 1000);
    EXPECT_EQ(h.line.openCalls, 5);
    EXPECT_EQ(h.line.written, (Bytes{cmdHello, cmdMeasure}));
    EXPECT_EQ(h.view.temperatureText, " T: 27 C");
    EXPECT_TRUE(h.state.DevicePresent);
    EXPECT_EQ(h.errors.size(), 2u);
}

TEST(LiveReading, RefusedMeasureCommandLeavesTheAcknowledgementStepArmed) {
    LinkHarness h;
    h.start();
    h.time.advanceBy(20);
    // Set after the greeting has gone out, so that the write refused at 30 ms is the measure
    // command. The state must not move on to ReadingPending, or the next tick would look for a
    // temperature nobody asked for.
    h.line.failWrite = true;
    h.time.advanceBy(10);
    ASSERT_EQ(h.errors, std::vector<std::string>{"WriteFile function failed (win error code: 5)"});
    EXPECT_TRUE(h.state.AwaitingAck);
    EXPECT_FALSE(h.state.ReadingPending);
    EXPECT_TRUE(h.timer4.enabled());
    EXPECT_EQ(h.timer4.interval(), 30);
    EXPECT_EQ(h.timer4.dueAt(), h.time.now() + 30);
}

TEST(LiveReading, RefusedReadRetriesTheSameStepNextTick) {
    LinkHarness h;
    h.start();
    h.time.advanceBy(20);
    h.line.failRead = true;
    // The refused read falls on the acknowledgement step at 30 ms. The timer keeps running, so a
    // later tick repeats the step and the exchange completes without a notice or another click.
    h.time.advanceBy(10);
    ASSERT_EQ(h.errors, std::vector<std::string>{"ReadFile function failed (win error code: 5)"});
    EXPECT_TRUE(h.state.AwaitingAck);
    EXPECT_TRUE(h.timer4.enabled());
    h.line.failRead = false;
    h.time.advanceBy(2000);
    EXPECT_EQ(h.view.temperatureText, " T: 27 C");
    EXPECT_EQ(h.view.noticeCount, 0);
}

TEST(LiveReading, RefusedClearingAfterTheDisplaysRetriesTheStep) {
    LinkHarness h;
    h.start();
    h.time.advanceBy(500);
    // Set between the two steps, at 500 ms, so that only the clearing at 930 ms is refused. By
    // then the reading is on display, yet ReadingPending and the 900 ms timer stay, as the step
    // did not finish.
    h.line.failClear = true;
    h.time.advanceBy(430);
    ASSERT_EQ(h.errors, std::vector<std::string>{"PurgeComm function failed (win error code: 5)"});
    EXPECT_EQ(h.view.temperatureText, " T: 27 C");  // already shown
    EXPECT_TRUE(h.state.ReadingPending);
    EXPECT_TRUE(h.timer4.enabled());
    EXPECT_EQ(h.timer4.interval(), 900);
}

}  // namespace
}  // namespace kalorvis
