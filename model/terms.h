#pragma once

#include <string>
#include <string_view>

#include "model/wall_time.h"

namespace kalorvis {

// The program's words for its things, each written once: the windows, the
// command line and the printed report take them from here, so that one
// thing never goes by two names.
namespace terms {

// What the recorder logs each minute is a "pomiar" (never "próbka").
inline constexpr std::string_view kSamples = "Pomiary";
inline constexpr std::string_view kNoSamplesInPeriod = "W tym okresie nie ma pomiarów.";

// A minute for which two sources give different values: "sprzeczne" (never
// "w konflikcie" or "rozbieżne").
inline constexpr std::string_view kConflicting = "sprzeczne";
inline constexpr std::string_view kConflictingHeading = "Sprzeczne";
inline constexpr std::string_view kConflictsLabel = "Minuty ze sprzecznymi wartościami źródeł";
inline constexpr std::string_view kConflictMinute = "minuta ze sprzecznymi wartościami źródeł";

// A period's figures, named as the statistics window names them
// ("Temperatura minimalna", "... maksymalna", "... średnia").
inline constexpr std::string_view kLowest = "Minimalna";
inline constexpr std::string_view kHighest = "Maksymalna";
inline constexpr std::string_view kMean = "Średnia";

// Where a source of samples came from: a download's port or an imported
// report's file name (the file's own name, without its folder).
inline constexpr std::string_view kSourceOrigin = "Port lub plik";

// Which side of the limits an excursion or an alarm is on, and its end: the
// temperature back on the right side of the limit it crossed.
inline constexpr std::string_view kAboveUpper = "powyżej górnej granicy";
inline constexpr std::string_view kBelowLower = "poniżej dolnej granicy";
inline constexpr std::string_view kBackBelowUpper = "znów poniżej górnej granicy";
inline constexpr std::string_view kBackAboveLower = "znów powyżej dolnej granicy";

}  // namespace terms

// A moment as the archive window's lists and figures and the printed report
// give it: "16.12.2026 5:30".
std::string listTimeText(const SampleTime& time);

// The name an imported report keeps: the file's name without its folder, the
// same whichever way it was given ("raporty/12.txt" and "12.txt": "12.txt").
std::string importedFileName(std::string_view path);

}  // namespace kalorvis
