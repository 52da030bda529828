#include "watch/live_excursions.h"

#include <algorithm>

#include "archive/analysis.h"
#include "watch/log_findings.h"

namespace kalorvis {

std::vector<Excursion> withLiveAlarms(std::vector<Excursion> found,
                                      std::span<const AlarmRecord> alarms, const Period& period,
                                      WallMinute nowMinute) {
    std::vector<Excursion> live;
    const auto byStart = [](const Excursion& a, const Excursion& b) { return a.start < b.start; };
    const auto byEnd = [](const Excursion& a, const Excursion& b) { return a.end < b.end; };
    const bool inTimeOrder = std::is_sorted(found.begin(), found.end(), byStart) &&
                             std::is_sorted(found.begin(), found.end(), byEnd);
    // Where a lasting alarm ends for now; once, not once per alarm.
    const std::int64_t nowUtc = utcOfLocalMinute(nowMinute);
    for (const AlarmRecord& alarm : alarms) {
        if (alarm.kind == AlarmRecord::Kind::Silence) continue;
        // Its local minutes once, not once per excursion: ten years hold
        // thousands of both.
        const AlarmSpan span = alarmSpanOf(alarm);
        const bool shown = sameAsAny(span, found, inTimeOrder);
        if (shown) continue;
        Excursion excursion;
        excursion.liveOnly = true;
        excursion.above = alarm.kind == AlarmRecord::Kind::Above;
        excursion.start = span.from;
        excursion.end = std::max(excursion.start, span.to.value_or(nowMinute));
        // Its length from the alarm's own moments, not from its local
        // minutes, which lose the hour October repeats and gain the one
        // March skips.
        const std::int64_t endUtc = alarm.endUtc.value_or(nowUtc);
        excursion.minutes = int(std::max<std::int64_t>(endUtc - alarm.startUtc, 0) / 60);
        excursion.extremeTenths = alarm.extremeTenths.value_or(0);
        excursion.limitTenths = alarm.limitTenths.value_or(0);
        excursion.last = excursion.end;
        if ((!period.to || excursion.start <= *period.to) &&
            (!period.from || excursion.end >= *period.from))
            live.push_back(excursion);
    }
    found.insert(found.end(), live.begin(), live.end());
    std::stable_sort(found.begin(), found.end(), byStart);
    return found;
}

}  // namespace kalorvis
