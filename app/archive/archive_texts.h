#pragma once

#include <QString>
#include <optional>
#include <string>

#include "archive/analysis.h"
#include "model/wall_time.h"
#include "watch/excursions.h"

namespace kalorvis {

// The Polish texts of the archive window: a period's figures (what
// `kalorvis-archive stats` prints, one line each), durations, moments.

// "09.03.2026 9:40" (listTimeText): the window's one form of a moment.
QString archiveMinuteText(WallMinute minute);
// The same for a moment in UTC seconds, in local time.
QString archiveUtcText(std::int64_t secondsUtc);
// "3,5 °C", "7,0 °C" from tenths.
QString tenthsDegreesText(std::int64_t tenths, const std::string& decimalSeparator);
// "2 dni 3 h 20 min", "40 min" (durationInWords)
QString durationText(std::int64_t minutes);
// "Pomiary: 4320\nOd: ...\nDo: ...\nMinimalna: ...", or a line saying the
// period holds no sample. to: the period's last minute, to say where the
// figures' span was cut short of it. liveWatch: the live watch's share
// (liveWatchHundredths), its line after coverage; none for a window that
// does not know it.
QString figuresText(const PeriodFigures& figures, const std::string& decimalSeparator,
                    WallMinute to, std::optional<std::int64_t> liveWatch = std::nullopt);
// "powyżej 8,0 °C" / "poniżej 2,0 °C"
QString excursionKindText(const Excursion& excursion, const std::string& decimalSeparator);

}  // namespace kalorvis
