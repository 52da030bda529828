#pragma once

#include <QString>
#include <cstdint>
#include <optional>
#include <string>

#include "watch/limits.h"
#include "watch/live_watch.h"

namespace kalorvis {

// A notification's two lines.
struct AlarmTexts {
    QString summary;
    QString body;
};

// Who is watched, as the notifications name it: "Lodówka 2 (Apteka Pod
// Lipami)", the room or the site alone, or "Kalorvis" when neither is set.
QString watchedPlace(const std::string& siteName, const std::string& roomName);

// The limits as the tray and "Pomieszczenia" write them: "od 2,0 °C do
// 8,0 °C", one side alone, or "nie ustawiono".
QString limitsRangeText(const Limits& limits, const std::string& decimalSeparator);

// A local moment as the notifications write it: "09:40" on the day of
// `todayUtc`, "15.12.2026 09:40" on another day.
QString momentText(std::int64_t utc, std::int64_t todayUtc);

// The Polish notification of an alarm event: the place, the temperature, the
// limit crossed and since when (and, at the end, until when and the extreme).
// readUtc: when the event's temperature was read; a reading older than a
// minute is given its time ("9,5 °C (odczyt z 09:10)").
AlarmTexts alarmTexts(const AlarmEvent& event, const QString& place,
                      const std::string& decimalSeparator,
                      std::optional<std::int64_t> readUtc = std::nullopt);

}  // namespace kalorvis
