/*
 * Checks the arithmetic that keeps a repeating countdown on a fixed grid of due times while its
 * timer sleeps. restart sets the grid, ticked records a delivered tick, and catchUp counts the due
 * times passed since and moves the grid beyond them, after which msUntilNext gives the wait that
 * remains.
 */
#include "platform/tick_grid.h"

#include <gtest/gtest.h>

#include <vector>

namespace kalorvis {
namespace {

// A countdown of 100 ms started at 0, ticks delivered at the given times
// (the timer awake), then a sleep that ends at wakeMs.
struct SleepCase {
    const char* what;
    std::vector<std::int64_t> ticksAt;
    std::int64_t wakeMs;
    // A tick due exactly at wakeMs counts as missed, and the next is then a full interval away.
    std::int64_t missed;
    std::int64_t untilNext;
};

class TickGridSleepTest : public ::testing::TestWithParam<SleepCase> {};

TEST_P(TickGridSleepTest, CountsTheTicksSleptThroughAndKeepsTheGrid) {
    const SleepCase& c = GetParam();
    SCOPED_TRACE(c.what);
    TickGrid grid;
    grid.restart(0, 100);
    for (std::int64_t at : c.ticksAt) grid.ticked(at);
    // catchUp must come before msUntilNext, since it moves the next due time past wakeMs. Waking
    // at 1234 skips the 12 ticks from 100 to 1200 and leaves 1300 - 1234 = 66 ms.
    EXPECT_EQ(grid.catchUp(c.wakeMs), c.missed);
    EXPECT_EQ(grid.msUntilNext(c.wakeMs), c.untilNext);
    // Waking again at once finds nothing more missed.
    EXPECT_EQ(grid.catchUp(c.wakeMs), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TickGridSleepTest,
    ::testing::Values(SleepCase{"asleep from the start, woken at once", {}, 0, 0, 100},
                      SleepCase{"woken just before the first tick", {}, 99, 0, 1},
                      SleepCase{"a tick due at the very moment of waking", {}, 100, 1, 100},
                      SleepCase{"a long sleep", {}, 1234, 12, 66},
                      SleepCase{"an hour asleep", {}, 3'600'050, 36'000, 50},
                      SleepCase{"two ticks awake, then asleep", {100, 200}, 450, 2, 50},
                      SleepCase{"a tick a little early keeps its place", {99}, 150, 0, 50},
                      SleepCase{"a tick a little late keeps the grid", {130}, 250, 1, 50},
                      SleepCase{
                          "a tick so late the next was past restarts the grid", {350}, 460, 1, 90},
                      SleepCase{"a clock gone backwards starts afresh", {}, -50, 0, 100},
                      SleepCase{"a clock that stands still", {0, 0, 0}, 0, 0, 100}));

TEST(TickGrid, RestartMovesTheGridAndAnIntervalBelowOneCountsAsOne) {
    TickGrid grid;
    grid.restart(0, 100);
    grid.restart(40, 100);  // e.g. a new interval on a running timer
    // The second restart puts the first tick at 140; on the old grid the one due at 100 would
    // already count here.
    EXPECT_EQ(grid.catchUp(139), 0);
    EXPECT_EQ(grid.catchUp(140), 1);

    grid.restart(10, 0);
    EXPECT_EQ(grid.nextDueMs(), 11);
    // With the interval raised to 1, the ticks at 11, 12, 13, 14 and 15 are due.
    EXPECT_EQ(grid.catchUp(15), 5);
}

}  // namespace
}  // namespace kalorvis
