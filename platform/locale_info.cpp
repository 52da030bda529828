/*
 * Copies the C library's locale settings into a LocaleInfo and formats clock times with them. The
 * code set is read first because the separator and month names are converted from it to UTF-8. The
 * time pattern is the exception: it stays as the locale gives it, and only the finished time is
 * converted.
 */
#include "platform/locale_info.h"

#include <langinfo.h>

#include <clocale>
#include <ctime>

#include "platform/code_set_text.h"

namespace kalorvis {

LocaleInfo LocaleInfo::fromCurrentLocale() {
    LocaleInfo info;
    // The locale's texts come in its own code set (ISO-8859-2 in
    // "pl_PL.ISO-8859-2"), not necessarily UTF-8.
    if (const char* codeSet = nl_langinfo(CODESET); codeSet && codeSet[0] != '\0')
        info.codeSet = codeSet;
    // An empty or absent separator leaves the struct's default ".".
    if (const std::lconv* conv = std::localeconv();
        conv && conv->decimal_point && conv->decimal_point[0] != '\0') {
        info.decimalSeparator = codeSetTextToUtf8(conv->decimal_point, info.codeSet);
    }
    // The standalone names ("październik") rather than the genitive ones
    // ("października") that MON_n gives in Polish.
    static constexpr nl_item kMonths[12] = {ALTMON_1, ALTMON_2,  ALTMON_3,  ALTMON_4,
                                            ALTMON_5, ALTMON_6,  ALTMON_7,  ALTMON_8,
                                            ALTMON_9, ALTMON_10, ALTMON_11, ALTMON_12};
    for (int i = 0; i < 12; ++i) {
        const char* name = nl_langinfo(kMonths[i]);
        info.longMonthNames[i] = name ? codeSetTextToUtf8(name, info.codeSet) : "";
    }
    if (const char* fmt = nl_langinfo(T_FMT); fmt && fmt[0] != '\0') {
        // Not converted here: formatLongTime converts strftime's whole output, so a pattern
        // already in UTF-8 would be converted twice.
        info.timeFormat = fmt;
    }
    return info;
}

LocaleInfo LocaleInfo::polish() {
    LocaleInfo info;
    info.decimalSeparator = ",";
    info.longMonthNames = {"styczeń",  "luty",        "marzec",   "kwiecień",
                           "maj",      "czerwiec",    "lipiec",   "sierpień",
                           "wrzesień", "październik", "listopad", "grudzień"};
    // codeSet keeps its default UTF-8, which suits this pure ASCII pattern.
    info.timeFormat = "%H:%M:%S";
    return info;
}

std::string LocaleInfo::formatLongTime(const LocalDateTime& t) const {
    std::tm tm{};
    // std::tm counts years from 1900 and months from 0: October 2024 becomes 124 and 9.
    tm.tm_year = t.year - 1900;
    tm.tm_mon = t.month - 1;
    tm.tm_mday = t.day;
    tm.tm_hour = t.hour;
    tm.tm_min = t.minute;
    tm.tm_sec = t.second;
    char buffer[128];
    // strftime returns 0 when the result does not fit, leaving the buffer's contents unspecified.
    // Taking exactly n bytes then gives an empty text.
    std::size_t n = std::strftime(buffer, sizeof buffer, timeFormat.c_str(), &tm);
    return codeSetTextToUtf8(std::string_view(buffer, n), codeSet);
}

}  // namespace kalorvis
