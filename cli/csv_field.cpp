/*
 * Forms text fields and UTC times for CSV output.
 */
#include "cli/csv_field.h"

#include <cstdio>
#include <ctime>

namespace kalorvis {

std::string csvField(std::string_view field) {
    std::string text(field);
    // The apostrophe goes in before the quoting, so it lands inside the quotes: =A1,B1 comes out
    // as "'=A1,B1".
    if (!text.empty() &&
        std::string_view("=+-@\t\r").find(text.front()) != std::string_view::npos) {
        text.insert(0, 1, '\'');
    }
    if (text.find_first_of(",\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

std::string isoUtcSecond(std::int64_t secondsSinceEpoch) {
    const auto time = static_cast<std::time_t>(secondsSinceEpoch);
    std::tm utc{};
    ::gmtime_r(&time, &utc);
    char buffer[80];
    // tm_year counts from 1900 and tm_mon from 0, hence the two additions.
    std::snprintf(buffer, sizeof buffer, "%04d-%02d-%02dT%02d:%02d:%02dZ", utc.tm_year + 1900,
                  utc.tm_mon + 1, utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec);
    return buffer;
}

}  // namespace kalorvis
