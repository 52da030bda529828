/*
 * Turns an alarm event into the name and value pairs the alarm command is started with. The test
 * event takes the same path: it is built as an ordinary start, passed through alarmEnvironment,
 * and only then renamed, so its values are formatted exactly as a real alarm's.
 */
#include <cstdio>

#include "archive/analysis.h"
#include "model/tenths.h"
#include "platform/clock.h"
#include "watch/alarm_command.h"

namespace kalorvis {

namespace {

// The switch has no default, so compilers can warn when a new kind lacks a name; the empty string
// is left for a value outside the enumeration.
const char* eventName(AlarmEvent::Kind kind) {
    switch (kind) {
        case AlarmEvent::Kind::Start:
            return "start";
        case AlarmEvent::Kind::Reminder:
            return "reminder";
        case AlarmEvent::Kind::End:
            return "end";
        case AlarmEvent::Kind::Silent:
            return "silent";
        case AlarmEvent::Kind::SilentEnd:
            return "silent-end";
        case AlarmEvent::Kind::WatchOff:
            return "watch-off";
    }
    return "";
}

// "2026-03-09T09:40" in local time.
std::string localCommandMinute(std::int64_t utcSeconds) {
    const LocalDateTime local = localDateTimeOf(utcSeconds);
    // A four-digit year takes 16 characters and the terminator; snprintf would cut anything longer
    // than the buffer.
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02dT%02d:%02d", local.year, local.month, local.day,
                  local.hour, local.minute);
    return text;
}

// The test event's alarm: 9,5 °C above a limit of 8 °C.
constexpr std::int32_t kTestTemperatureTenths = 95;
constexpr std::int32_t kTestLimitTenths = 80;

// The test is for presence, not for zero: a reading of 0 tenths is still written out, and only a
// missing one gives the empty string.
std::string optionalTenths(const std::optional<std::int32_t>& tenths) {
    return tenths ? tenthsText(*tenths) : std::string();
}

}  // namespace

std::string alarmCommandMinute(std::int64_t utcSeconds) {
    return localCommandMinute(utcSeconds);
}

AlarmCommandEnvironment alarmEnvironment(const AlarmEvent& event, const std::string& room) {
    // The variables are listed for every kind of event, so a script can count on each being set.
    // The time is the alarm's beginning, also for a reminder or an end.
    return {{
        {"KALORVIS_EVENT", eventName(event.kind)},
        {"KALORVIS_TEMPERATURE", optionalTenths(event.tenths)},
        {"KALORVIS_LIMIT", optionalTenths(event.limitTenths)},
        {"KALORVIS_SINCE", alarmCommandMinute(event.sinceUtc)},
        {"KALORVIS_ROOM", room},
    }};
}

AlarmCommandEnvironment testAlarmEnvironment(const std::string& room, std::int64_t nowUtc) {
    AlarmEvent event;
    event.kind = AlarmEvent::Kind::Start;
    event.tenths = kTestTemperatureTenths;
    event.limitTenths = kTestLimitTenths;
    event.above = true;
    event.sinceUtc = nowUtc;
    event.atUtc = nowUtc;
    AlarmCommandEnvironment environment = alarmEnvironment(event, room);
    // Found by name, so the order of the list does not matter; the reference makes the change land
    // in environment itself.
    for (auto& [name, value] : environment.variables)
        if (name == "KALORVIS_EVENT") value = "test";
    return environment;
}

}  // namespace kalorvis
