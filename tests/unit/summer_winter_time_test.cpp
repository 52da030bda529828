// Summer and winter time in Warsaw (last Sundays of March and October): the
// watch counts its silence and reminders in UTC seconds, and every wall time
// it says goes through the one clock rule, so nothing jumps or repeats when
// the clocks change.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "archive/analysis.h"
#include "archive/download_schedule.h"
#include "model/wall_time.h"
#include "platform/clock.h"
#include "tests/support/time_zone.h"
#include "watch/alarm_command.h"
#include "watch/alarm_texts.h"
#include "watch/live_excursions.h"
#include "watch/live_watch.h"

namespace kalorvis {
namespace {

class AtTheClockChanges : public testing_support::InTimeZone {
  protected:
    AtTheClockChanges() : InTimeZone("Europe/Warsaw") {}
};

constexpr std::int64_t kMarch29 =
    1774742400;  // 2026-03-29 00:00 UTC; 02:00 CET -> 03:00 CEST at 01:00 UTC
constexpr std::int64_t kOctober25 =
    1792886400;  // 2026-10-25 00:00 UTC; 03:00 CEST -> 02:00 CET at 01:00 UTC
constexpr std::int64_t kMarch28y2027 = 1806192000;    // 2027-03-28 00:00 UTC; the same at 01:00
constexpr std::int64_t kOctober31y2027 = 1824940800;  // 2027-10-31 00:00 UTC; the same at 01:00
constexpr std::int64_t kMinute = 60;
constexpr std::int64_t kHour = 3600;

// The wall minute on a change's day.
WallMinute wallMinute(std::int64_t midnightUtc, int hour, int minute) {
    const LocalDateTime day = localDateTimeOf(midnightUtc + 12 * kHour);
    return minutesSinceEpoch(SampleTime{day.year, day.month, day.day, hour, minute});
}

// "HH:MM" of a moment on the local wall clock.
std::string wallText(std::int64_t utc) {
    const LocalDateTime t = localDateTimeOf(utc);
    char text[8];
    std::snprintf(text, sizeof text, "%02d:%02d", t.hour, t.minute);
    return text;
}

std::string since(const AlarmEvent& event) {
    for (const auto& [name, value] : alarmEnvironment(event, "Chłodnia").variables)
        if (name == "KALORVIS_SINCE") return value;
    return {};
}

TEST_F(AtTheClockChanges, TheWatchNeitherJumpsNorRepeatsAtEitherChange) {
    struct Row {
        const char* what;
        std::int64_t midnightUtc;
        // Local wall times said for 00:58 UTC, for 01:03 UTC and the
        // command's KALORVIS_SINCE of a silence begun at 00:58 UTC.
        const char* before;
        const char* after;
        const char* sinceVariable;
    };
    const Row rows[] = {
        {"March: the hour 02:00-03:00 is skipped", kMarch29, "01:58", "03:03", "2026-03-29T01:58"},
        {"October: the hour 02:00-03:00 comes twice", kOctober25, "02:58", "02:03",
         "2026-10-25T02:58"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        const std::int64_t on = row.midnightUtc + 58 * kMinute;  // two minutes before the change
        std::vector<AlarmEvent> events;
        Limits limits;
        limits.upperTenths = 80;
        limits.delayMinutes = 0;
        LiveWatch watch(limits, 5, [&](const AlarmEvent& e) { events.push_back(e); });
        watch.cyclic(true, on);
        // Four minutes of real time, whatever the wall clock did: no silence yet.
        watch.tick(on + 4 * kMinute + 59);
        EXPECT_TRUE(events.empty());
        // Five: the silence, neither an hour early nor an hour late.
        watch.tick(on + 5 * kMinute);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, AlarmEvent::Kind::Silent);
        EXPECT_EQ(events[0].sinceUtc, on);

        EXPECT_EQ(alarmMoment(on, on), row.before);
        EXPECT_EQ(alarmMoment(on + 5 * kMinute, on + 5 * kMinute), row.after);
        // The notification's "since" is the wall time the silence began.
        const AlarmMessage message = alarmMessage(events[0], "Chłodnia", ",");
        EXPECT_NE(message.body.find(std::string("od ") + row.before), std::string::npos)
            << message.body;
        EXPECT_EQ(since(events[0]), row.sinceVariable);

        // An excursion's reminder comes 30
        // minutes of real time after its start, across the change.
        watch.reading(95, on + 6 * kMinute);
        watch.cyclic(false, on + 6 * kMinute);  // no further silence in the way
        events.clear();
        watch.tick(on + 6 * kMinute + 30 * kMinute - 1);
        EXPECT_TRUE(events.empty());
        watch.tick(on + 6 * kMinute + 30 * kMinute);
        ASSERT_EQ(events.size(), 1u);
        EXPECT_EQ(events[0].kind, AlarmEvent::Kind::Reminder);
    }
}

TEST_F(AtTheClockChanges, TheWallMinuteOfAMomentFollowsTheZoneOnBothSidesOfTheChange) {
    struct Row {
        std::int64_t utc;
        LocalDateTime local;
    };
    const Row rows[] = {
        {kMarch29 + 59 * kMinute, {2026, 3, 29, 1, 59, 0}},
        {kMarch29 + 60 * kMinute, {2026, 3, 29, 3, 0, 0}},
        {kOctober25 + 59 * kMinute, {2026, 10, 25, 2, 59, 0}},
        {kOctober25 + 60 * kMinute, {2026, 10, 25, 2, 0, 0}},
    };
    for (const Row& row : rows) {
        const LocalDateTime got = localDateTimeOf(row.utc);
        EXPECT_EQ(got.hour, row.local.hour) << row.utc;
        EXPECT_EQ(got.minute, row.local.minute) << row.utc;
        // The archive's wall minute of a moment is the same rule's.
        EXPECT_EQ(localMinuteOfUtc(row.utc),
                  minutesSinceEpoch(SampleTime{row.local.year, row.local.month, row.local.day,
                                               row.local.hour, row.local.minute}));
    }
}

struct Change {
    const char* name;
    std::int64_t midnightUtc;
    bool spring;  // to summer time (the hour 02:00-03:00 skipped), else it comes twice
};
const Change kChanges[] = {
    {"March 2026", kMarch29, true},
    {"October 2026", kOctober25, false},
    {"March 2027", kMarch28y2027, true},
    {"October 2027", kOctober31y2027, false},
};

TEST_F(AtTheClockChanges, AWallMinuteNamesOneMomentAtEachChange) {
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.name);
        const std::int64_t m = change.midnightUtc;
        struct Row {
            int hour, minute;
            std::int64_t utc;
        };
        // March: 01:59 CET, 02:30 (skipped: read as CET, 03:30 CEST), 03:00 CEST.
        // October: 01:59 CEST, 02:30 (twice: the first, CEST), 03:00 CET.
        const std::vector<Row> rows = change.spring ? std::vector<Row>{{1, 59, m + 59 * kMinute},
                                                                       {2, 30, m + 90 * kMinute},
                                                                       {3, 0, m + 60 * kMinute}}
                                                    : std::vector<Row>{{1, 59, m - kMinute},
                                                                       {2, 30, m + 30 * kMinute},
                                                                       {3, 0, m + 2 * kHour}};
        for (const Row& row : rows) {
            const WallMinute minute = wallMinute(m, row.hour, row.minute);
            EXPECT_EQ(utcOfLocalMinute(minute), row.utc) << row.hour << ":" << row.minute;
            // Back again by the one rule forwards (the skipped minute aside).
            if (!(change.spring && row.hour == 2)) {
                EXPECT_EQ(localMinuteOfUtc(row.utc), minute) << row.hour << ":" << row.minute;
            }
        }
    }
}

TEST_F(AtTheClockChanges, DownloadsFallDueAnIntervalOfRealTimeAfterTheNewestSample) {
    for (const Change& change : kChanges) {
        SCOPED_TRACE(change.name);
        const std::int64_t m = change.midnightUtc;
        // The newest sample at 01:50, ten minutes before the change begins on
        // the wall clock; the program starts at once. Due an hour after that
        // sample in real time, whatever the wall clock says then: 03:50 in
        // March, 02:50 summer time in October (not an hour late or early).
        DownloadSchedule schedule(1);
        const WallMinute newest = wallMinute(m, 1, 50);
        const std::int64_t sampleUtc = change.spring ? m + 50 * kMinute : m - 10 * kMinute;
        schedule.startAfterNewestMinute(sampleUtc + kMinute, newest);
        ASSERT_EQ(schedule.nextDue(), sampleUtc + kHour);
        EXPECT_EQ(wallText(*schedule.nextDue()), change.spring ? "03:50" : "02:50");

        // Hour after hour across the change: each due time an hour after the
        // one before, never the same moment twice, none skipped.
        std::vector<std::int64_t> dues{*schedule.nextDue()};
        for (int k = 0; k < 4; ++k) {
            schedule.succeeded(dues.back());
            dues.push_back(*schedule.nextDue());
        }
        for (std::size_t k = 1; k < dues.size(); ++k) EXPECT_EQ(dues[k] - dues[k - 1], kHour);
    }
}

TEST_F(AtTheClockChanges, ASampleInTheRepeatedOctoberHourIsDueFromItsFirstMoment) {
    for (const std::int64_t m : {kOctober25, kOctober31y2027}) {
        // 02:30 comes at 00:30 UTC (summer time) and at 01:30 UTC (winter
        // time): taken as the first, so the next download is never more than
        // an interval after the sample. Started in either pass of the hour:
        // the same due time, 01:30 UTC.
        const WallMinute newest = wallMinute(m, 2, 30);
        for (const std::int64_t startedUtc : {m + 40 * kMinute, m + 70 * kMinute}) {
            SCOPED_TRACE(wallText(startedUtc));
            DownloadSchedule schedule(1);
            schedule.startAfterNewestMinute(startedUtc, newest);
            EXPECT_EQ(schedule.nextDue(), m + 90 * kMinute);
        }
        // Older than the interval by real time: due at once.
        DownloadSchedule old(1);
        old.startAfterNewestMinute(m + 95 * kMinute, newest);
        EXPECT_LE(*old.nextDue(), m + 95 * kMinute);
    }
}

TEST_F(AtTheClockChanges, TheClosesRuleCountsTheSamplesAgeInRealTime) {
    // Due once the newest sample is more than 2.5 h old by real time, so the
    // recorder holds a weekend more; the wall clock's hour more or less at a
    // change neither hastens nor delays it.
    struct Row {
        const char* what;
        WallMinute newest;
        std::int64_t closedUtc;
        bool due;
    };
    const Row rows[] = {
        // 01:50 CET is 00:50 UTC; 04:30 CEST (02:30 UTC) is 2 h 40 min later
        // on the wall clock, 1 h 40 min in real time.
        {"March, 04:30 after 01:50", wallMinute(kMarch29, 1, 50), kMarch29 + 150 * kMinute, false},
        {"March, 05:21 after 01:50", wallMinute(kMarch29, 1, 50), kMarch29 + 201 * kMinute, true},
        // 01:50 CEST is 23:50 UTC the day before; 03:30 CET (02:30 UTC) is
        // 1 h 40 min later on the wall clock, 2 h 40 min in real time.
        {"October, 03:30 after 01:50", wallMinute(kOctober25, 1, 50), kOctober25 + 150 * kMinute,
         true},
        {"October, 02:10 CET after 01:50", wallMinute(kOctober25, 1, 50), kOctober25 + 70 * kMinute,
         false},
        // The repeated 02:30 taken as its first moment (00:30 UTC): 2.5 h
        // after it the weekend just fits, a minute later it does not (by the
        // second, 01:30 UTC, it would be 1.5 h).
        {"October, the repeated 02:30, 2.5 h on", wallMinute(kOctober25, 2, 30),
         kOctober25 + 180 * kMinute, false},
        {"October, the repeated 02:30, a minute more", wallMinute(kOctober25, 2, 30),
         kOctober25 + 181 * kMinute, true},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(DownloadSchedule(12).dueAtClose(row.closedUtc, row.newest, 0), row.due)
            << row.what;
    }
}

WatchPeriod watched(std::int64_t fromUtc, std::int64_t toUtc) {
    WatchPeriod period;
    period.startUtc = fromUtc;
    period.aliveUtc = toUtc;
    period.endUtc = toUtc;
    return period;
}

TEST_F(AtTheClockChanges, TheLiveWatchsShareCountsRealTime) {
    // October: the wall hour 02:00-03:00 lasts two hours. A watch from 02:30
    // summer time to 02:30 winter time watched one of them.
    {
        const CountedSpan hour{wallMinute(kOctober25, 2, 0), wallMinute(kOctober25, 2, 59)};
        const WatchPeriod watch = watched(kOctober25 + 30 * kMinute, kOctober25 + 90 * kMinute);
        EXPECT_EQ(liveWatchHundredths(std::vector<WatchPeriod>{watch}, hour), 5000);
    }
    // March: the day has 23 hours. A watch of one real hour across the
    // change (01:30 winter time to 03:30 summer time) is one of them.
    {
        const CountedSpan day{wallMinute(kMarch29, 0, 0), wallMinute(kMarch29, 23, 59)};
        const WatchPeriod watch = watched(kMarch29 + 30 * kMinute, kMarch29 + 90 * kMinute);
        EXPECT_EQ(liveWatchHundredths(std::vector<WatchPeriod>{watch}, day), 10000 / 23);
    }
}

// A live alarm listed among the excursions lasts as long as it lasted, though
// its local minutes repeat an hour in October and skip one in March.
TEST_F(AtTheClockChanges, ALiveAlarmsMinutesAreRealTimeAcrossEitherChange) {
    struct Row {
        const char* what;
        std::int64_t startUtc;
        std::optional<std::int64_t> endUtc;
        WallMinute now;
        int minutes;
    };
    const Row rows[] = {
        // 02:30 summer time to 02:30 winter time: the same wall minute.
        {"October, ended", kOctober25 + 30 * kMinute, kOctober25 + 90 * kMinute,
         wallMinute(kOctober25, 12, 0), 60},
        // 01:30 winter time to 03:30 summer time: two wall hours.
        {"March, ended", kMarch29 + 30 * kMinute, kMarch29 + 90 * kMinute,
         wallMinute(kMarch29, 12, 0), 60},
        // Since 01:30 winter time, still lasting at 04:00 summer time.
        {"March, lasting", kMarch29 + 30 * kMinute, std::nullopt, wallMinute(kMarch29, 4, 0), 90},
        // Since 01:30 summer time, lasting at 03:30 winter time.
        {"October, lasting", kOctober25 - 30 * kMinute, std::nullopt, wallMinute(kOctober25, 3, 30),
         180},
    };
    for (const Row& row : rows) {
        AlarmRecord alarm;
        alarm.kind = AlarmRecord::Kind::Above;
        alarm.startUtc = row.startUtc;
        alarm.endUtc = row.endUtc;
        alarm.extremeTenths = 95;
        alarm.limitTenths = 80;
        const std::vector<Excursion> listed =
            withLiveAlarms({}, std::vector<AlarmRecord>{alarm}, Period{}, row.now);
        ASSERT_EQ(listed.size(), 1u) << row.what;
        EXPECT_TRUE(listed[0].liveOnly) << row.what;
        EXPECT_EQ(listed[0].minutes, row.minutes) << row.what;
        EXPECT_EQ(listed[0].start, localMinuteOfUtc(row.startUtc)) << row.what;
    }
}

}  // namespace
}  // namespace kalorvis
