#include "watch/live_excursions.h"

#include <algorithm>

#include "archive/analysis.h"
#include "watch/log_findings.h"

namespace kalorvis {

std::vector<Excursion> withLiveAlarms(std::vector<Excursion> found,
                                      std::span<const AlarmRecord> alarms, const Period& period,
                                      WallMinute nowMinute) {
    std::vector<Excursion> live;
    for (const AlarmRecord& alarm : alarms) {
        if (alarm.kind == AlarmRecord::Kind::Silence) continue;
        const bool shown = std::any_of(found.begin(), found.end(),
                                       [&](const Excursion& e) { return sameExcursion(alarm, e); });
        if (shown) continue;
        Excursion excursion;
        excursion.liveOnly = true;
        excursion.above = alarm.kind == AlarmRecord::Kind::Above;
        excursion.start = localMinuteOfUtc(alarm.startUtc);
        excursion.end =
            std::max(excursion.start, alarm.endUtc ? localMinuteOfUtc(*alarm.endUtc) : nowMinute);
        excursion.minutes = int(excursion.end - excursion.start);
        excursion.extremeTenths = alarm.extremeTenths.value_or(0);
        excursion.limitTenths = alarm.limitTenths.value_or(0);
        excursion.last = excursion.end;
        if ((!period.to || excursion.start <= *period.to) &&
            (!period.from || excursion.end >= *period.from))
            live.push_back(excursion);
    }
    found.insert(found.end(), live.begin(), live.end());
    std::stable_sort(found.begin(), found.end(),
                     [](const Excursion& a, const Excursion& b) { return a.start < b.start; });
    return found;
}

}  // namespace kalorvis
