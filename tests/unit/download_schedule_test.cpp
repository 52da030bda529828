/*
 * Checks when the next download from the recorder is due and how long its memory will last. A
 * schedule is created with an interval in hours and started with the current time and the newest
 * archived sample; successes, failures and interval changes then move the due time. No clock is
 * read: every moment is passed in as seconds, so the results are exact.
 */
#include "archive/download_schedule.h"

#include <gtest/gtest.h>

#include <functional>

namespace kalorvis {
namespace {

constexpr std::int64_t kHour = 3600;
constexpr std::int64_t kT0 = 1'800'000'000;  // any moment; the program starts here

struct ScheduleCase {
    const char* name;
    // 0 or less turns the schedule off, and anything above 48 counts as 48.
    int hours;
    // Empty when the archive holds no samples.
    std::optional<std::int64_t> newestSample;
    std::function<void(DownloadSchedule&)> events;  // after start
    // Empty when no download is planned.
    std::optional<std::int64_t> due;                // expected next due
};

class DownloadScheduleTest : public ::testing::TestWithParam<ScheduleCase> {};

TEST_P(DownloadScheduleTest, NextDue) {
    const ScheduleCase& c = GetParam();
    DownloadSchedule s(c.hours);
    EXPECT_EQ(s.nextDue(), std::nullopt);  // nothing before start
    s.start(kT0, c.newestSample);
    c.events(s);
    EXPECT_EQ(s.nextDue(), c.due);
}

// For rows where nothing happens after the start; an empty std::function would throw when called.
void none(DownloadSchedule&) {}

// The due time is the newest sample or the last success plus the interval. It may lie in the past:
// a sample 13 hours old with a 12-hour interval was due an hour ago. After a failure the wait is
// 600 seconds or the interval, whichever is shorter. The newest sample is remembered while the
// schedule is off, so turning it on with 24 hours an hour after that sample leaves 23.
INSTANTIATE_TEST_SUITE_P(
    Table, DownloadScheduleTest,
    ::testing::Values(
        ScheduleCase{"EmptyArchiveAtOnce", 12, std::nullopt, none, kT0},
        ScheduleCase{"OldNewestSampleAtOnce", 12, kT0 - 13 * kHour, none, kT0 - kHour},
        ScheduleCase{"ExactlyAnIntervalOldIsDueNow", 12, kT0 - 12 * kHour, none, kT0},
        ScheduleCase{"FreshArchiveWaitsOutTheInterval", 12, kT0 - 2 * kHour, none,
                     kT0 + 10 * kHour},
        ScheduleCase{"Off", 0, std::nullopt, none, std::nullopt},
        ScheduleCase{"AfterSuccess", 12, std::nullopt,
                     [](DownloadSchedule& s) { s.succeeded(kT0 + 60); }, kT0 + 60 + 12 * kHour},
        ScheduleCase{"FailureRetriesInTenMinutes", 12, std::nullopt,
                     [](DownloadSchedule& s) { s.failed(kT0 + 5); }, kT0 + 5 + 600},
        ScheduleCase{"RepeatedFailuresKeepRetrying", 1, std::nullopt,
                     [](DownloadSchedule& s) {
                         s.failed(kT0);
                         // The second wait counts from this failure, not the first: 600 + 600 =
                         // 1200.
                         s.failed(kT0 + 600);
                     },
                     kT0 + 1200},
        ScheduleCase{"SuccessAfterFailureBackToTheInterval", 12, std::nullopt,
                     [](DownloadSchedule& s) {
                         s.failed(kT0);
                         s.succeeded(kT0 + 600);
                     },
                     kT0 + 600 + 12 * kHour},
        ScheduleCase{"IntervalShorterThanTheRetryRetriesAtTheInterval", 1, std::nullopt,
                     [](DownloadSchedule& s) {
                         // Seconds allow an interval shorter than the retry time, which whole
                         // hours can't give.
                         s.setIntervalSeconds(30);
                         s.failed(kT0);
                     },
                     kT0 + 30},
        ScheduleCase{"ChangedIntervalCountsFromTheLastSuccess", 12, std::nullopt,
                     [](DownloadSchedule& s) {
                         s.succeeded(kT0);
                         s.setIntervalHours(2);
                     },
                     kT0 + 2 * kHour},
        ScheduleCase{"TurnedOff", 12, std::nullopt,
                     [](DownloadSchedule& s) {
                         s.succeeded(kT0);
                         s.setIntervalHours(0);
                     },
                     std::nullopt},
        ScheduleCase{"TurnedOnAgain", 0, kT0 - kHour,
                     [](DownloadSchedule& s) { s.setIntervalHours(24); }, kT0 + 23 * kHour},
        ScheduleCase{"HoursAboveTheMostAreClamped", 100, kT0, none, kT0 + 48 * kHour},
        ScheduleCase{"NegativeHoursAreOff", -3, std::nullopt, none, std::nullopt}),
    [](const auto& p) { return std::string(p.param.name); });

struct MemoryCase {
    std::int64_t ageSeconds;
    std::optional<int> hoursLeft;
};

// The memory holds 66.5 hours, and the rest is rounded down: at 60 hours, 6.5 are left, so 6.
// Exactly 48 hours gives no answer yet, one second more does, and past the end the result stays at
// 0 and never goes negative.
TEST(RecorderMemory, HoursLeftOnceTheNewestSampleIsOlderThanTwoDays) {
    const MemoryCase cases[] = {
        {0, std::nullopt},      {48 * kHour, std::nullopt},
        {48 * kHour + 1, 18},  // 66.5 h - 48 h: 18.5, whole hours
        {60 * kHour, 6},        {66 * kHour, 0},
        {66 * kHour + 1800, 0},  // exactly full
        {200 * kHour, 0},
    };
    for (const MemoryCase& c : cases) {
        EXPECT_EQ(hoursUntilMemoryFull(kT0, kT0 - c.ageSeconds), c.hoursLeft) << c.ageSeconds;
    }
}

}  // namespace
}  // namespace kalorvis
