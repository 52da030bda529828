/*
 * Turns a preset and a moment into a period of whole days in wall-clock minutes. The moment is
 * first cut down to its midnight, and each preset then steps back from there to an earlier first
 * minute. The last minute is the one before the following day, week or month begins, since both
 * ends count.
 */
#include "graphics/report_period.h"

#include <ctime>

#include "model/wall_time.h"

namespace kalorvis {

namespace {

constexpr int kDaysPerWeek = 7;
// 1 January 1970 was a Thursday: three days after a Monday.
constexpr WallMinute kDaysFromMondayAtEpoch = 3;

// Rounds down to midnight for minutes before 1970 too. Division truncates toward zero, so minute
// -1 gives day 0 and needs the extra step to day -1.
WallMinute dayStart(WallMinute m) {
    WallMinute days = m / kMinutesPerDay;
    if (m % kMinutesPerDay != 0 && m < 0) --days;
    return days * kMinutesPerDay;
}

}  // namespace

Period reportPeriod(ReportPreset preset, WallMinute now) {
    const WallMinute today = dayStart(now);
    switch (preset) {
        case ReportPreset::LastFullDay:
            return Period{today - kMinutesPerDay, today - 1};
        case ReportPreset::LastFullWeek: {
            const WallMinute day = today / kMinutesPerDay;
            // On Sunday 4 January 1970, day 3, this is (3 + 3) % 7 = 6, so that unfinished week is
            // passed over and the period covers days -10 to -4.
            WallMinute sinceMonday = (day + kDaysFromMondayAtEpoch) % kDaysPerWeek;
            // Before 1970 the remainder can be negative; unadjusted, it would put thisMonday after
            // today.
            if (sinceMonday < 0) sinceMonday += kDaysPerWeek;
            const WallMinute thisMonday = today - sinceMonday * kMinutesPerDay;
            return Period{thisMonday - kDaysPerWeek * kMinutesPerDay, thisMonday - 1};
        }
        case ReportPreset::LastFullMonth: {
            SampleTime first = timeAtMinutes(today);
            first.day = 1;
            first.hour = 0;
            first.minute = 0;
            const WallMinute thisMonth = minutesSinceEpoch(first);
            // One minute before this month lies in the previous one whatever its length, and in
            // January it falls in December of the year before.
            SampleTime previous = timeAtMinutes(thisMonth - 1);
            previous.day = 1;
            previous.hour = 0;
            previous.minute = 0;
            return Period{minutesSinceEpoch(previous), thisMonth - 1};
        }
    }
    return Period{};
}

WallMinute localWallMinuteNow() {
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // tm counts years from 1900 and months from 0. Seconds are dropped.
    return minutesSinceEpoch(SampleTime{local.tm_year + 1900, local.tm_mon + 1, local.tm_mday,
                                        local.tm_hour, local.tm_min});
}

}  // namespace kalorvis
