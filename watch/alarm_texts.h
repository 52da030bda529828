#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "watch/live_watch.h"

namespace kalorvis {

// The Polish words of an alarm, the one text every channel says it in: the
// desktop notification and the tray (through app/watch/alarm_texts.h), the
// service's log line. UTF-8.
struct AlarmMessage {
    std::string summary;
    std::string body;
};

// Who is watched: "Lodówka 2 (Apteka Pod Lipami)", the room or the site
// alone, or "Kalorvis" when neither is set (spaces around each left out).
std::string alarmPlace(const std::string& siteName, const std::string& roomName);

// A local moment: "09:40" on the day of `todayUtc`, "15.12.2026 09:40" on another day.
std::string alarmMoment(std::int64_t utc, std::int64_t todayUtc);

// The alarm event's message: the place, the temperature, the limit crossed
// and since when (and, at the end, until when and the extreme). readUtc:
// when the event's temperature was read; a reading older than a minute is
// given its time ("9,5 °C (odczyt z 09:10)").
AlarmMessage alarmMessage(const AlarmEvent& event, const std::string& place,
                          const std::string& decimalSeparator,
                          std::optional<std::int64_t> readUtc = std::nullopt);

}  // namespace kalorvis
