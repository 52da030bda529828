// A room's condition in words, the worst room of a site, and how long the
// recorder's memory lasts before samples the archive has not got are lost.

#include "watch/room_status.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <vector>
#include "tests/support/time_zone.h"

namespace kalorvis {
namespace {

// The texts name local moments: run them in a fixed zone.
class InWarsaw : public testing_support::InTimeZone {
  protected:
    InWarsaw() : InTimeZone("Europe/Warsaw") {}
};

// 16.12.2026 4:30 UTC, 5:30 in Warsaw.
constexpr std::int64_t kDecember16At0430Utc = 1797395400;

TEST_F(InWarsaw, EachConditionHasItsOneText) {
    struct Row {
        RoomCondition condition;
        std::optional<std::int64_t> alarmSince, latestAt;
        const char* text;
    };
    // Only the alarm text uses alarmSince and only the silence text uses latestAt. InRange and
    // PortMissing get a latestAt as well and must leave it out of their words. Without its moment
    // a text drops the whole "od ..." part. The expected hour is 5:30 and not 4:30 because Warsaw
    // is one hour ahead of UTC in December.
    const Row rows[] = {
        {RoomCondition::InRange, std::nullopt, kDecember16At0430Utc, "w normie"},
        {RoomCondition::Alarm, kDecember16At0430Utc, std::nullopt, "alarm od 16.12.2026 5:30"},
        {RoomCondition::Alarm, std::nullopt, std::nullopt, "alarm"},
        {RoomCondition::Silent, std::nullopt, kDecember16At0430Utc,
         "brak odczytu od 16.12.2026 5:30"},
        {RoomCondition::Silent, std::nullopt, std::nullopt, "brak odczytu"},
        {RoomCondition::PortMissing, std::nullopt, kDecember16At0430Utc, "brak portu"},
        {RoomCondition::NotWatched, std::nullopt, std::nullopt, "nieobserwowane"},
    };
    for (const Row& row : rows) {
        RoomStatus status;
        status.condition = row.condition;
        status.alarmSinceUtc = row.alarmSince;
        status.latestAtUtc = row.latestAt;
        EXPECT_EQ(roomConditionText(status), row.text);
    }
}

// Sets just the fields the ranking rows vary, in tenths of a degree: room(C::InRange, 50, 80)
// reads 5.0 against an upper limit of 8.0. The other fields keep their defaults.
RoomStatus room(RoomCondition condition, std::optional<std::int32_t> latest,
                std::optional<std::int32_t> upper) {
    RoomStatus r;
    r.condition = condition;
    r.latestTenths = latest;
    r.limits.upperTenths = upper;
    return r;
}

TEST(WorstRoom, AlarmThenSilenceThenTheWarmestAgainstItsUpperLimit) {
    using C = RoomCondition;
    struct Row {
        const char* what;
        std::vector<RoomStatus> rooms;
        std::optional<std::size_t> worst;
    };
    // Within one condition the order follows latest minus upper. In the row with the freezer the
    // differences are 70-80=-10, -170+180=10 and 30-80=-50, so index 1 wins though it is the
    // coldest. Condition goes first: the alarm at 30 above its limit beats the silent room at 120
    // above.
    const Row rows[] = {
        {"no rooms", {}, std::nullopt},
        {"one room", {room(C::InRange, 50, 80)}, 0},
        {"an alarm before a warmer room",
         {room(C::InRange, 79, 80), room(C::Alarm, -150, -180), room(C::Silent, 200, 80)},
         1},
        {"a silent recorder before a warmer room",
         {room(C::InRange, 79, 80), room(C::Silent, 20, 80)},
         1},
        {"the warmest against its own upper limit, not the warmest",
         {room(C::InRange, 70, 80), room(C::InRange, -170, -180), room(C::InRange, 30, 80)},
         1},
        {"above its limit before below it",
         {room(C::InRange, 79, 80), room(C::NotWatched, 85, 80)},
         1},
        {"of two alarms the one further above its limit",
         {room(C::Alarm, 90, 80), room(C::Alarm, 120, 80)},
         1},
        {"a room without a reading or an upper limit comes last",
         {room(C::InRange, std::nullopt, 80), room(C::InRange, 30, std::nullopt),
          room(C::InRange, -50, 80)},
         2},
        {"alike: the earlier room", {room(C::InRange, 50, 80), room(C::InRange, 50, 80)}, 0},
        {"nothing known: the first room",
         {room(C::PortMissing, std::nullopt, std::nullopt), room(C::NotWatched, std::nullopt, 80)},
         0},
    };
    for (const Row& row : rows) EXPECT_EQ(worstRoom(row.rooms), row.worst) << row.what;
}

TEST(MemoryFull, CountsTheRecordersPlacesFromTheNewestArchivedSample) {
    // 399 places, one sample every ten minutes: 66 h 30 min after the newest
    // archived sample the memory holds only samples the archive lacks.
    const WallMinute newest = 29'000'000;
    struct Row {
        WallMinute now;
        double hours;
        const char* text;
    };
    // The memory lasts 399*10=3990 minutes, so at newest+3989 one minute is left and from
    // newest+3990 on the result stays at 0, never below. It has no upper bound: with the clock an
    // hour back, 3990+60=4050 minutes give 67.5 hours. The text leaves out parts that are zero, as
    // in "2 dni 18 h".
    const Row rows[] = {
        {newest, 66.5, "2 dni 18 h 30 min"},
        {newest + 30, 66.0, "2 dni 18 h"},
        {newest + 3989, 1.0 / 60, "1 min"},
        {newest + 3990, 0.0, "pełna"},
        {newest + 100000, 0.0, "pełna"},
        {newest - 60, 67.5, "2 dni 19 h 30 min"},  // the clock set back
    };
    for (const Row& row : rows) {
        const auto hours = hoursUntilMemoryFull(newest, row.now);
        // The next line dereferences hours, so an empty result has to end the test here.
        ASSERT_TRUE(hours.has_value());
        EXPECT_DOUBLE_EQ(*hours, row.hours) << row.now - newest;
        EXPECT_EQ(memoryLeftText(hours), row.text) << row.now - newest;
    }
    // With no archived sample there is no moment to count from. The empty result passes on to the
    // text as "nieznane", which must stay distinct from "pełna" for zero hours.
    EXPECT_EQ(hoursUntilMemoryFull(std::nullopt, newest), std::nullopt);
    EXPECT_EQ(memoryLeftText(std::nullopt), "nieznane");
}

}  // namespace
}  // namespace kalorvis
