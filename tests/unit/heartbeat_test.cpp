// When the heartbeat is due: an interval of running time after the start and
// after each heartbeat; a changed interval counts from when it is taken, the
// same one taken again keeps its count.

#include "watch/heartbeat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include "tests/support/virtual_time.h"

namespace kalorvis {
namespace {

using testing_support::VirtualClock;
using testing_support::VirtualTime;
using testing_support::VirtualTimer;

constexpr std::int64_t kHour = kMsPerHour;

TEST(HeartbeatSchedule, DueAnIntervalAfterEachStartOrHeartbeat) {
    struct Step {
        enum { Follow, Take } what;
        std::int64_t at;
        std::int64_t intervalMs;  // Follow only
        bool taken;               // Take only: whether it was due
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::optional<std::int64_t> nextDue;
    };
    const Case cases[] = {
        {"off by default", {}, std::nullopt},
        {"an interval after the start", {{Step::Follow, 100, kHour, false}}, 100 + kHour},
        {"not before it is due",
         {{Step::Follow, 0, kHour, false}, {Step::Take, kHour - 1, 0, false}},
         kHour},
        {"then counted from the heartbeat, however late it came",
         {{Step::Follow, 0, kHour, false}, {Step::Take, kHour + 500, 0, true}},
         2 * kHour + 500},
        {"the same interval again keeps its count",
         {{Step::Follow, 0, 24 * kHour, false}, {Step::Follow, 5 * kHour, 24 * kHour, false}},
         24 * kHour},
        {"a changed interval counts from when it is taken",
         {{Step::Follow, 0, 24 * kHour, false}, {Step::Follow, 5 * kHour, 2 * kHour, false}},
         7 * kHour},
        {"turned off",
         {{Step::Follow, 0, kHour, false},
          {Step::Follow, 10, 0, false},
          {Step::Take, kHour, 0, false}},
         std::nullopt},
        {"turned on again counts afresh",
         {{Step::Follow, 0, kHour, false},
          {Step::Follow, 10, 0, false},
          {Step::Follow, 3 * kHour, kHour, false}},
         4 * kHour},
        {"a negative interval is off", {{Step::Follow, 0, -kHour, false}}, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        HeartbeatSchedule schedule;
        for (const Step& step : c.steps) {
            if (step.what == Step::Follow)
                schedule.follow(step.intervalMs, step.at);
            else
                EXPECT_EQ(schedule.takeDue(step.at), step.taken) << "at " << step.at;
        }
        EXPECT_EQ(schedule.nextDueMs(), c.nextDue);
    }
}

TEST(HeartbeatSchedule, HoursFromTheSettings) {
    EXPECT_EQ(heartbeatIntervalMs(0), 0);
    EXPECT_EQ(heartbeatIntervalMs(-2), 0);
    EXPECT_EQ(heartbeatIntervalMs(24), 24 * kHour);
    EXPECT_EQ(heartbeatIntervalMs(168), 168 * kHour);  // a week still fits a timer's int
    EXPECT_EQ(heartbeatIntervalMs(3, 2000), 6000);     // a test's short hour
}

// The rule on a timer, as the window and the service run it.
class HeartbeatOnATimer : public ::testing::Test {
  protected:
    VirtualTime time_;
    VirtualClock clock_{time_};
    VirtualTimer timer_{time_, 0};
    std::vector<std::int64_t> sent_;
    Heartbeat heartbeat_{timer_, clock_, [this] { sent_.push_back(time_.now()); }};
    void SetUp() override {
        timer_.onTick([this] { heartbeat_.tick(); });
    }
};

TEST_F(HeartbeatOnATimer, SendsEveryIntervalAndFollowsAChangedOne) {
    time_.advanceTo(1000);
    heartbeat_.follow(heartbeatIntervalMs(2));
    time_.advanceTo(1000 + 5 * kHour);
    EXPECT_EQ(sent_, (std::vector<std::int64_t>{1000 + 2 * kHour, 1000 + 4 * kHour}));

    // The settings read again with the same hours (another setting saved,
    // SIGHUP): the count goes on.
    heartbeat_.follow(heartbeatIntervalMs(2));
    time_.advanceTo(1000 + 6 * kHour);
    ASSERT_EQ(sent_.size(), 3u);
    EXPECT_EQ(sent_.back(), 1000 + 6 * kHour);

    // A new interval counts from now.
    time_.advanceTo(1000 + 7 * kHour);
    heartbeat_.follow(heartbeatIntervalMs(3));
    time_.advanceTo(1000 + 10 * kHour - 1);
    EXPECT_EQ(sent_.size(), 3u);
    time_.advanceTo(1000 + 10 * kHour);
    ASSERT_EQ(sent_.size(), 4u);
    EXPECT_EQ(sent_.back(), 1000 + 10 * kHour);

    // Off: the timer stops, nothing more is sent.
    heartbeat_.follow(0);
    EXPECT_FALSE(timer_.enabled());
    time_.advanceTo(1000 + 30 * kHour);
    EXPECT_EQ(sent_.size(), 4u);
}

TEST_F(HeartbeatOnATimer, ATickBeforeItIsDueSendsNothingAndWaitsForTheRest) {
    heartbeat_.follow(kHour);
    time_.advanceTo(kHour - 10);
    heartbeat_.tick();  // a timer that came early
    EXPECT_TRUE(sent_.empty());
    ASSERT_TRUE(timer_.enabled());
    EXPECT_EQ(timer_.dueAt(), kHour);
    time_.advanceTo(kHour);
    EXPECT_EQ(sent_, (std::vector<std::int64_t>{kHour}));
}

}  // namespace
}  // namespace kalorvis
