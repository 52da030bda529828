#pragma once

#include <array>
#include <string>

#include "platform/clock.h"

namespace kalorvis {

// The user's regional settings that the program shows texts in: the decimal
// separator of temperatures, the long month names of the report's download
// date and the long time format of the clock. All texts are UTF-8, whatever
// code set the locale itself uses.
struct LocaleInfo {
    std::string decimalSeparator = ".";
    // Standalone (nominative) long month names, January first.
    std::array<std::string, 12> longMonthNames{};
    // strftime pattern of the long time format, e.g. "%H:%M:%S" or "%r".
    std::string timeFormat = "%H:%M:%S";
    // The code set the C library writes this locale's texts in, e.g.
    // "ISO-8859-2"; the clock's text is converted from it.
    std::string codeSet = "UTF-8";

    // Reads the C library's current locale; call setlocale(LC_ALL, "") first.
    static LocaleInfo fromCurrentLocale();
    // A Polish locale with fixed values, independent of what is installed.
    static LocaleInfo polish();

    // The time of day in the long time format.
    std::string formatLongTime(const LocalDateTime& t) const;
};

}  // namespace kalorvis
