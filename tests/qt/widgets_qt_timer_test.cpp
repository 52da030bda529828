/*
 * Drives a Qt timer and a dispatcher, which hands work to the user-interface thread, through a
 * live event loop. The plain timer tests run in real time: nothing fires unless pumpUntil or
 * pumpFor processes events. The sleep tests keep two time scales apart: virtual time measures how
 * long the timer slept, while the inner QTimer still counts real milliseconds once awake. Those
 * tests therefore advance the virtual time first and pump the event loop afterwards.
 */
#include <gtest/gtest.h>

#include <QTimer>
#include <atomic>
#include <thread>

#include "platform/widgets/qt_timer.h"
#include "platform/widgets/qt_ui_dispatcher.h"
#include "tests/qt/widgets_test_support.h"
#include "tests/support/virtual_time.h"

namespace kalorvis {
namespace {
using namespace widget_testing;

// The QTimer inside, to look at its countdown.
const QTimer& innerTimer(const QtTimer& timer) {
    // Relies on the QTimer being a QObject child of the QtTimer; a second QTimer child would make
    // the result ambiguous.
    const auto* inner = timer.findChild<QTimer*>();
    EXPECT_NE(inner, nullptr);
    return *inner;
}

TEST(QtTimer, IsPreciseAndStartsAsAsked) {
    QtTimer running(30, true, [] {});
    QtTimer stopped(4000, false, [] {});
    EXPECT_EQ(innerTimer(running).timerType(), Qt::PreciseTimer);
    EXPECT_TRUE(running.enabled());
    EXPECT_FALSE(stopped.enabled());
    EXPECT_EQ(running.interval(), 30);
    EXPECT_EQ(stopped.interval(), 4000);
    // QTimer gives -1 for a timer that is not active.
    EXPECT_EQ(innerTimer(stopped).remainingTime(), -1);
}

TEST(QtTimer, TicksWhileEnabledAndStopsWhenDisabled) {
    int ticks = 0;
    QtTimer timer(20, true, [&] { ++ticks; });
    EXPECT_TRUE(pumpUntil([&] { return ticks >= 3; }));
    timer.setEnabled(false);
    const int atStop = ticks;
    // Five intervals of 20 ms, enough for a timer still running to show itself.
    pumpFor(100);
    EXPECT_EQ(ticks, atStop);
    EXPECT_FALSE(timer.enabled());
}

TEST(QtTimer, EnablingARunningTimerDoesNotRestartIt) {
    QtTimer timer(2000, true, [] {});
    // Leaves about 1400 ms of the 2000, well clear of the 1800 that tells a restart apart.
    pumpFor(600);
    const int before = innerTimer(timer).remainingTime();
    timer.setEnabled(true);
    const int after = innerTimer(timer).remainingTime();
    ASSERT_GE(before, 0);
    EXPECT_LE(after, before);
    EXPECT_LT(after, 1800);  // a restart would put it back near 2000
}

TEST(QtTimer, ANewIntervalRestartsARunningCountdown) {
    QtTimer timer(2000, true, [] {});
    pumpFor(600);
    ASSERT_LT(innerTimer(timer).remainingTime(), 1800);
    timer.setInterval(3000);
    EXPECT_TRUE(timer.enabled());
    EXPECT_EQ(timer.interval(), 3000);
    // A restart leaves nearly 3000 ms; keeping the 600 ms already elapsed would leave at most 2400
    // and fail.
    EXPECT_GT(innerTimer(timer).remainingTime(), 2500);
}

TEST(QtTimer, ANewIntervalOnAStoppedTimerOnlyStoresIt) {
    int ticks = 0;
    QtTimer timer(30, false, [&] { ++ticks; });
    timer.setInterval(20);
    EXPECT_FALSE(timer.enabled());
    EXPECT_EQ(timer.interval(), 20);
    pumpFor(100);
    EXPECT_EQ(ticks, 0);
    // Enabled later, it runs with the stored interval.
    timer.setEnabled(true);
    EXPECT_TRUE(pumpUntil([&] { return ticks >= 2; }));
}

TEST(QtTimer, ZeroIntervalNeverTicksInsteadOfSpinning) {
    int ticks = 0;
    // A bare QTimer at 0 fires on each pass of the event loop, so any tick here means the interval
    // was handed on unchecked. The timer still counts as enabled, which lets a later interval
    // start it.
    QtTimer timer(0, true, [&] { ++ticks; });
    pumpFor(100);
    EXPECT_EQ(ticks, 0);
    EXPECT_TRUE(timer.enabled());
    timer.setInterval(-5);
    pumpFor(50);
    EXPECT_EQ(ticks, 0);
    timer.setInterval(10);  // a real interval makes the enabled timer run
    EXPECT_TRUE(pumpUntil([&] { return ticks >= 2; }));
}

TEST(QtTimer, NoTickHandlerIsHarmless) {
    QtTimer timer(10, true, nullptr);
    pumpFor(50);
    EXPECT_TRUE(timer.enabled());
}

// A timer whose sleeping countdown runs on virtual time.
class SleepingQtTimerTest : public ::testing::Test {
  protected:
    // The timer is already enabled when its clock is set, but virtual time stands at its start
    // until a test advances it.
    SleepingQtTimerTest() {
        timer.setClock(clock);
        timer.setMissedTicksHandler([this](std::int64_t n) { missed.push_back(n); });
    }
    testing_support::VirtualTime time;
    testing_support::VirtualClock clock{time};
    int ticks = 0;
    std::vector<std::int64_t> missed;
    // Declared last, so it is destroyed before the clock, the counter and the list that it and its
    // handlers use.
    QtTimer timer{100, true, [this] { ++ticks; }};
};

TEST_F(SleepingQtTimerTest, AsleepItStaysEnabledButNeverWakesTheProgram) {
    timer.setAsleep(true);
    EXPECT_TRUE(timer.asleep());
    EXPECT_TRUE(timer.enabled());
    EXPECT_EQ(timer.interval(), 100);
    EXPECT_FALSE(innerTimer(timer).isActive());
    // Long enough for two ticks of 100 ms if the timer were awake.
    pumpFor(250);
    EXPECT_EQ(ticks, 0);
    // Enabling it again, or giving it a new interval, does not wake it.
    timer.setEnabled(true);
    timer.setInterval(100);
    EXPECT_FALSE(innerTimer(timer).isActive());
}

TEST_F(SleepingQtTimerTest, OnWakingItReportsTheTicksSleptThroughAndKeepsItsGrid) {
    timer.setAsleep(true);
    time.advanceBy(1234);
    timer.setAsleep(false);
    // Ticks fell due at 100, 200 and so on to 1200, so twelve were missed; they come as one count,
    // not twelve calls.
    EXPECT_EQ(missed, (std::vector<std::int64_t>{12}));
    // The next tick is due at 1300: 66 ms after waking, then every 100 ms.
    EXPECT_TRUE(innerTimer(timer).isActive());
    EXPECT_EQ(innerTimer(timer).interval(), 66);
    EXPECT_TRUE(pumpUntil([&] { return ticks >= 1; }));
    // The 66 ms interval serves one tick only; the timer then returns to its full interval.
    EXPECT_EQ(innerTimer(timer).interval(), 100);
    EXPECT_EQ(timer.interval(), 100);
}

TEST_F(SleepingQtTimerTest, WakingBeforeTheNextTickReportsNothing) {
    timer.setAsleep(true);
    time.advanceBy(40);
    timer.setAsleep(false);
    EXPECT_TRUE(missed.empty());
    // 40 of the 100 ms passed asleep, so 60 remain.
    EXPECT_EQ(innerTimer(timer).interval(), 60);
}

TEST_F(SleepingQtTimerTest, ANewIntervalWhileAsleepRestartsTheCountdown) {
    timer.setAsleep(true);
    time.advanceBy(250);
    // Even the same interval starts a new countdown at 250: the ticks due at 100 and 200 are
    // forgotten, and waking at 280 leaves 70 ms.
    timer.setInterval(100);
    time.advanceBy(30);
    timer.setAsleep(false);
    EXPECT_TRUE(missed.empty());
    EXPECT_EQ(innerTimer(timer).interval(), 70);
}

TEST_F(SleepingQtTimerTest, AStoppedTimerStaysStoppedOnWaking) {
    timer.setAsleep(true);
    timer.setEnabled(false);
    time.advanceBy(500);
    timer.setAsleep(false);
    EXPECT_TRUE(missed.empty());
    EXPECT_FALSE(innerTimer(timer).isActive());
    pumpFor(150);
    EXPECT_EQ(ticks, 0);
}

TEST(QtUiDispatcher, RunsWorkPostedFromAnotherThreadOnThisThreadInOrder) {
    QtUiDispatcher dispatcher;
    std::vector<int> order;
    std::atomic<bool> wrongThread{false};
    const std::thread::id uiThread = std::this_thread::get_id();
    std::thread worker([&] {
        for (int i = 0; i < 5; ++i)
            dispatcher.post([&, i] {
                if (std::this_thread::get_id() != uiThread) wrongThread = true;
                order.push_back(i);
            });
    });
    // Joining first ensures that all five items are posted before the check that none has run.
    worker.join();
    EXPECT_TRUE(order.empty());  // nothing runs before the event loop does
    EXPECT_TRUE(pumpUntil([&] { return order.size() == 5; }));
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
    EXPECT_FALSE(wrongThread);
}

TEST(QtUiDispatcher, WorkLeftWhenTheDispatcherIsGoneIsDropped) {
    bool ran = false;
    {
        QtUiDispatcher dispatcher;
        dispatcher.post([&] { ran = true; });
    }
    // The event loop runs only after the dispatcher's block has ended, so a leftover item would
    // show up here.
    pumpFor(50);
    EXPECT_FALSE(ran);
}

}  // namespace
}  // namespace kalorvis
