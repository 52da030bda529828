// Summer and winter time in Warsaw (last Sundays of March and October): the
// watch counts its silence and reminders in UTC seconds, and every wall time
// it says goes through the one clock rule, so nothing jumps or repeats when
// the clocks change.

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "archive/analysis.h"
#include "model/wall_time.h"
#include "platform/clock.h"
#include "tests/support/time_zone.h"
#include "watch/alarm_command.h"
#include "watch/alarm_texts.h"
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
constexpr std::int64_t kMinute = 60;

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

}  // namespace
}  // namespace kalorvis
