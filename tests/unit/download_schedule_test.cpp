/*
 * Checks when the next download of a recorder's samples is due, both while the program runs and at
 * the moment it closes. Table cases start a schedule at one fixed moment, feed it successes,
 * failures and interval changes, and compare the due time that results. Further tests tie the
 * questions asked at the end and at the close to the start's rule, and sweep sample ages to show
 * that whatever the close skips still fits in the recorder after a weekend away. The tests pass in
 * every moment themselves, so no result depends on the real clock.
 */
#include "archive/download_schedule.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>

#include "archive/analysis.h"
#include "tests/support/time_zone.h"

namespace kalorvis {
namespace {

constexpr std::int64_t kHour = 3600;
// A multiple of 3600, so ages in whole minutes land on whole minutes and lose nothing when the
// close tests turn them into a WallMinute.
constexpr std::int64_t kT0 = 1'800'000'000;  // any moment; the program starts here

struct ScheduleCase {
    // Ends up in the test's name, so googletest needs it unique and made of letters, digits or
    // underscores.
    const char* name;
    int hours;
    // The schedule must remember this even while off: TurnedOnAgain starts with 0 hours and a
    // sample an hour old, and setting 24 hours later gives kT0 + 23 h.
    std::optional<std::int64_t> newestSample;
    std::function<void(DownloadSchedule&)> events;  // after start
    // Empty means that no download is planned. A time before kT0 means overdue: the schedule does
    // not raise it to the start.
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

// NextDue calls the events unconditionally, and an empty std::function would throw, so cases
// without events pass this.
void none(DownloadSchedule&) {}

// A due time is a base plus the interval; the base is the newest sample at the start and the last
// success afterwards. With 12 hours, a sample 13 hours old gives kT0 - 13 h + 12 h = kT0 - 1 h. An
// empty archive has no base and is due at kT0 itself. Hours are clamped to 0 to 48: 100 acts as
// 48, and -3 as 0, which is off.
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
                         // The wait counts from the latest failure and does not grow: kT0 + 600 +
                         // 600 = kT0 + 1200.
                         s.failed(kT0 + 600);
                     },
                     kT0 + 1200},
        ScheduleCase{"SuccessAfterFailureBackToTheInterval", 12, std::nullopt,
                     [](DownloadSchedule& s) {
                         s.failed(kT0);
                         // A success replaces the pending retry, so the full interval counts from
                         // here.
                         s.succeeded(kT0 + 600);
                     },
                     kT0 + 600 + 12 * kHour},
        ScheduleCase{"IntervalShorterThanTheRetryRetriesAtTheInterval", 1, std::nullopt,
                     [](DownloadSchedule& s) {
                         // Set in seconds because even one hour is longer than the 600 second
                         // retry. The wait after a failure is the smaller of the two, here 30.
                         s.setIntervalSeconds(30);
                         s.failed(kT0);
                     },
                     kT0 + 30},
        ScheduleCase{"ChangedIntervalCountsFromTheLastSuccess", 12, std::nullopt,
                     [](DownloadSchedule& s) {
                         s.succeeded(kT0);
                         // The call takes no current time; the new interval applies to the
                         // recorded success and replaces the kT0 + 12 h planned before.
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

// The end's question asks the start's rule: an archive waits for a download
// exactly when a schedule started then would be due at once.
TEST(DownloadDue, AgreesWithTheStartsRuleAcrossTheInterval) {
    for (const int hours : {0, 1, 12, 48}) {
        // One second either side of the interval catches a wrong comparison at the boundary; 80
        // hours is older than the longest interval. With 0 hours the first of these ages is -1, a
        // sample in the future.
        for (const std::optional<std::int64_t> age :
             {std::optional<std::int64_t>(), std::optional<std::int64_t>(0),
              std::optional<std::int64_t>(hours * kHour - 1),
              std::optional<std::int64_t>(hours * kHour),
              std::optional<std::int64_t>(hours * kHour + 1),
              std::optional<std::int64_t>(80 * kHour)}) {
            const std::optional<std::int64_t> newest =
                age ? std::optional<std::int64_t>(kT0 - *age) : std::nullopt;
            DownloadSchedule started(hours);
            started.start(kT0, newest);
            // When the schedule is off there is no due time, and the left side keeps the empty
            // optional from being read.
            const bool dueAtOnce = started.nextDue() && *started.nextDue() <= kT0;
            // due() is asked of a schedule that was never started, so it must work from its
            // arguments and the interval alone.
            EXPECT_EQ(DownloadSchedule(hours).due(kT0, newest), dueAtOnce)
                << hours << " h, age " << (age ? std::to_string(*age) : "none");
        }
    }
    // An archive with nothing, or a sample an interval old, waits; off never does.
    EXPECT_TRUE(DownloadSchedule(12).due(kT0, std::nullopt));
    EXPECT_TRUE(DownloadSchedule(12).due(kT0, kT0 - 12 * kHour));
    // One second younger than the interval is not yet due; the boundary itself is.
    EXPECT_FALSE(DownloadSchedule(12).due(kT0, kT0 - 12 * kHour + 1));
    EXPECT_FALSE(DownloadSchedule(0).due(kT0, std::nullopt));
}

// The close's rule, in a zone without clock changes (where they are, the
// summer and winter time tests).
class CloseRule : public testing_support::InTimeZone {
  protected:
    CloseRule() : InTimeZone("UTC") {}
};

struct CloseCase {
    const char* what;
    int hours;                               // the interval; 0: off
    std::optional<std::int64_t> ageSeconds;  // the newest sample's; none: an empty archive
    bool due;
    // Added to the age that the sample's label shows: a label 1 h 31 min old with the recorder 1 h
    // ahead counts as 2 h 31 min, over the threshold of 2 h 30 min.
    std::int64_t recorderAheadSeconds = 0;
};

// Two limits apply, and either one is enough: an age strictly above the threshold, or an age of at
// least the interval. So exactly 2 h 30 min is not due with 12 hours, while exactly 1 h is due
// with an interval of 1 hour.
TEST_F(CloseRule, DownloadsWhatAWeekendAwayWouldCostOrAnIntervalAlreadyOwes) {
    constexpr std::int64_t kMinute = 60;
    constexpr std::int64_t kThreshold = kRecorderMemorySeconds - kWeekendAwaySeconds;
    // The cases below spell out hours and minutes that fit only these values, so a changed
    // constant stops the build here.
    static_assert(kRecorderMemorySeconds == 66 * kHour + 30 * kMinute);
    static_assert(kThreshold == 2 * kHour + 30 * kMinute);
    const CloseCase cases[] = {
        {"an empty archive", 12, std::nullopt, true},
        {"a sample of this minute", 12, 0, false},
        {"just under the threshold", 12, kThreshold - kMinute, false},
        {"at the threshold: the weekend just fits", 12, kThreshold, false},
        {"just over the threshold", 12, kThreshold + kMinute, true},
        {"Friday 07:00's download, closed at 18:00", 12, 11 * kHour, true},
        {"an interval old", 12, 12 * kHour, true},
        {"the longest interval, just over the threshold", 48, kThreshold + kMinute, true},
        {"an hour's interval, just under it", 1, kHour - kMinute, false},
        {"an hour's interval, at it", 1, kHour, true},
        {"an hour's interval, between it and the threshold", 1, 2 * kHour, true},
        {"off, an empty archive", 0, std::nullopt, false},
        {"off, a sample a week old", 0, 7 * 24 * kHour, false},
        {"a sample a minute ahead of the clock", 12, -kMinute, false},
        {"a sample a day ahead of the clock", 12, -24 * kHour, false},
        {"a sample long ahead of the clock, with an hour's interval", 1, -200 * kHour, false},
        // The recorder's clock dates the samples: one an hour ahead has
        // logged for an hour longer since its newest sample than its label says.
        {"an hour ahead, the label 1 h 31 min old", 12, kThreshold - kHour + kMinute, true, kHour},
        {"an hour ahead, the label 1 h 30 min old", 12, kThreshold - kHour, false, kHour},
        {"an hour ahead, the label in the future", 12, -30 * kMinute, false, kHour},
    };
    for (const CloseCase& c : cases) {
        const std::optional<WallMinute> newest =
            c.ageSeconds ? std::optional<WallMinute>(localMinuteOfUtc(kT0 - *c.ageSeconds))
                         : std::nullopt;
        const DownloadSchedule schedule(c.hours);
        EXPECT_EQ(schedule.dueAtClose(kT0, newest, c.recorderAheadSeconds), c.due) << c.what;
        // Whatever the start's rule owes, the close owes too.
        if (schedule.dueAfterNewestMinute(kT0, newest)) {
            // This holds in one direction only: a sample 11 hours old with a 12 hour interval is
            // due at the close but not at the start.
            EXPECT_TRUE(schedule.dueAtClose(kT0, newest, c.recorderAheadSeconds)) << c.what;
        }
    }
}

// The weekend the rule is for: whatever sample the close leaves the archive
// as its newest, a program off for the weekend finds every sample since it
// still in the recorder.
TEST_F(CloseRule, WhatTheCloseLeavesOutlastsAWeekendAway) {
    // Intervals on both sides of the 2 h 30 min threshold, so each limit gets to decide. Zero is
    // left out because an off schedule skips every age, and old samples would then break the
    // bound.
    for (const int hours : {1, 2, 3, 12, 48}) {
        const DownloadSchedule schedule(hours);
        for (std::int64_t age = -60 * 60; age <= 80 * kHour; age += 60) {
            const std::int64_t newest = kT0 - age;
            if (schedule.dueAtClose(kT0, localMinuteOfUtc(newest), 0)) continue;
            // The tightest case is an age of 2 h 30 min: 64 h away plus 2 h 30 min is exactly the
            // 66 h 30 min the recorder holds, hence less or equal.
            EXPECT_LE(kT0 + kWeekendAwaySeconds - newest, kRecorderMemorySeconds)
                << hours << " h, age " << age;
        }
    }
}

struct MemoryCase {
    std::int64_t ageSeconds;
    // Empty up to and including 48 hours of age; beyond that, whole hours rounded down and never
    // below 0. At 60 hours, 6.5 left gives 6.
    std::optional<int> hoursLeft;
};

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
