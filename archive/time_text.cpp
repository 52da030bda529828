/*
 * Converts between minute counts and their fixed 16-character text, YYYY-MM-DDTHH:MM. Both
 * directions go through SampleTime, and the parser returns nothing for text that is not a real
 * date and time.
 */
#include <cstdio>
#include <cstdlib>

#include "archive/analysis.h"
#include "model/wall_time.h"

namespace kalorvis {

std::string isoMinute(WallMinute minute) {
    const SampleTime t = timeAtMinutes(minute);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d", t.year, t.month, t.day, t.hour,
                  t.minute);
    return text;
}

std::optional<WallMinute> parseIsoMinute(std::string_view text) {
    // Exactly YYYY-MM-DDTHH:MM.
    if (text.size() != 16 || text[4] != '-' || text[7] != '-' || text[10] != 'T' || text[13] != ':')
        return std::nullopt;
    auto number = [&](std::size_t at, std::size_t width) -> std::optional<int> {
        // Digits only, so a sign or a space fails; the length check above keeps every index in
        // range. "2026" builds up as 2, 20, 202, 2026.
        int value = 0;
        for (std::size_t i = at; i < at + width; ++i) {
            if (text[i] < '0' || text[i] > '9') return std::nullopt;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    const auto year = number(0, 4), month = number(5, 2), day = number(8, 2), hour = number(11, 2),
               minute = number(14, 2);
    if (!year || !month || !day || !hour || !minute) return std::nullopt;
    // Checked before converting, so 2026-02-30 or an hour of 24 is refused and not carried into
    // the next day.
    if (!isCalendarDate(*year, *month, *day) || *hour > 23 || *minute > 59) return std::nullopt;
    return minutesSinceEpoch(SampleTime{*year, *month, *day, *hour, *minute});
}

}  // namespace kalorvis
