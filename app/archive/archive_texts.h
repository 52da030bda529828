#pragma once

#include <QString>
#include <string>

#include "archive/analysis.h"
#include "model/wall_time.h"
#include "watch/excursions.h"

namespace kalorvis {

// The Polish texts of the archive window: a period's figures (what
// `kalorvis-archive stats` prints, one line each), durations, moments.

// "9 marca 2026, 9:40"
QString archiveMinuteText(WallMinute minute);
// "3,5 °C" from tenths.
QString tenthsDegreesText(std::int64_t tenths, const std::string& decimalSeparator);
// "2 dni 3 h 20 min", "40 min"
QString durationText(std::int64_t minutes);
// "Pomiary: 4320\nOd: ...\nDo: ...\nMinimalna: ...", or a line saying the
// period holds no sample.
QString figuresText(const PeriodFigures& figures, const std::string& decimalSeparator);
// "powyżej 8 °C" / "poniżej 2 °C"
QString excursionKindText(const Excursion& excursion, const std::string& decimalSeparator);

}  // namespace kalorvis
