#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "archive/archive_types.h"
#include "model/wall_time.h"

namespace kalorvis {

// The texts of the printed report, in Polish. Numbers are written with the
// given decimal separator (a comma in Polish).

// "07.12.2026"
std::string reportDateText(int year, int month, int day);
// "07.12.2026 9:40" (listTimeText)
std::string reportMinuteText(WallMinute minute);
// "07.12.2026 0:00 – 13.12.2026 23:59"
std::string reportPeriodText(WallMinute from, WallMinute to);
// "8,4 °C" from tenths of a degree.
std::string reportDegreesText(std::int64_t tenths, std::string_view decimalSeparator);
// The mean kinetic temperature with two decimals, as `kalorvis-archive
// stats` and the archive window give it (mktText): "5,06 °C".
std::string reportMktText(double degrees, std::string_view decimalSeparator);
// Coverage as stats and the archive window give it (coverageText), with a
// per cent sign: "99,40 %".
std::string reportCoverageText(std::int64_t hundredths, std::string_view decimalSeparator);
// As the archive window gives it (durationInWords): "0 min", "2 h 30 min",
// "3 dni 4 h 10 min".
std::string reportDurationText(std::int64_t minutes);

// The marks of excursions and acknowledgements, the same in the report, the
// archive window and the command line's messages.
// Beside a start or an end of an excursion that lies beyond the period shown
// (its extreme and length are the whole excursion's): "poza okresem".
std::string excursionBeyondPeriodMark();
// Beside the entry that counts when it corrects earlier ones:
// "poprawione (wpisów: 2)".
std::string acknowledgementCorrectedMark(std::size_t entries);
// The limits an entry was written under: "granice przy wpisie: od 2,0 °C do
// 8,0 °C"; "granice przy wpisie nieznane" for an entry from before the
// archive kept them.
std::string acknowledgementLimitsText(const Acknowledgement& entry,
                                      std::string_view decimalSeparator);
// The title over acknowledgements that belong to no excursion found now.
std::string unmatchedAcknowledgementsTitle();
// Said where excursions would be listed when no limit is set.
std::string excursionsNotJudgedText();
// The same in a table's cell (the site's line of a room without limits):
// "nie oceniano".
std::string excursionsNotJudgedMark();
// Said on the report when the settings file could not be read as it is.
std::string settingsProblemsTitle();

// What is said instead of a report when the period holds no sample.
std::string reportNoSamplesMessage(WallMinute from, WallMinute to);

}  // namespace kalorvis
