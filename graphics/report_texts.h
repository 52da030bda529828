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
// "07.12.2026 9:40"
std::string reportMinuteText(WallMinute minute);
// "07.12.2026 0:00 – 13.12.2026 23:59"
std::string reportPeriodText(WallMinute from, WallMinute to);
// "8,4 °C" from tenths of a degree.
std::string reportDegreesText(std::int64_t tenths, std::string_view decimalSeparator);
// The mean kinetic temperature with two decimals, as `kalorvis-archive
// stats` gives it: "5,06 °C".
std::string reportMktText(double degrees, std::string_view decimalSeparator);
// Coverage with two decimals cut down, never rounded up (as stats gives it,
// "100,00" only when every slot holds a sample), and a per cent sign.
std::string reportCoverageText(double percent, std::string_view decimalSeparator);
// "0 min", "40 min", "2 h", "2 h 30 min", "3 d 4 h 10 min".
std::string reportDurationText(std::int64_t minutes);

// What is said instead of a report when the period holds no sample.
std::string reportNoSamplesMessage(WallMinute from, WallMinute to);

}  // namespace kalorvis
