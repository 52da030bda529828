#include "graphics/report_texts.h"

#include <cmath>
#include <cstdio>

#include "archive/analysis.h"
#include "model/tenths.h"
#include "model/wall_time.h"

namespace kalorvis {

namespace {

std::string withSeparator(std::string text, std::string_view decimalSeparator) {
    const auto dot = text.find('.');
    if (dot != std::string::npos) text.replace(dot, 1, decimalSeparator);
    return text;
}

std::string twoDecimals(double value, std::string_view decimalSeparator) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.2f", value);
    return withSeparator(buffer, decimalSeparator);
}

}  // namespace

std::string reportDateText(int year, int month, int day) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%02d.%02d.%04d", day, month, year);
    return buffer;
}

std::string reportMinuteText(WallMinute minute) {
    const SampleTime t = timeAtMinutes(minute);
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, " %d:%02d", t.hour, t.minute);
    return reportDateText(t.year, t.month, t.day) + buffer;
}

std::string reportPeriodText(WallMinute from, WallMinute to) {
    return reportMinuteText(from) + " \u2013 " + reportMinuteText(to);
}

std::string reportDegreesText(std::int64_t tenths, std::string_view decimalSeparator) {
    return degreesTextOfTenths(tenths, decimalSeparator);
}

std::string reportMktText(double degrees, std::string_view decimalSeparator) {
    return twoDecimals(degrees, decimalSeparator) + " \u00B0C";
}

std::string reportCoverageText(double percent, std::string_view decimalSeparator) {
    return twoDecimals(std::floor(percent * 100.0) / 100.0, decimalSeparator) + " %";
}

std::string reportDurationText(std::int64_t minutes) {
    if (minutes <= 0) return "0 min";
    const std::int64_t days = minutes / kMinutesPerDay;
    const std::int64_t hours = minutes % kMinutesPerDay / kMinutesPerHour;
    const std::int64_t rest = minutes % kMinutesPerHour;
    std::string text;
    auto add = [&text](std::int64_t value, const char* unit) {
        if (value == 0) return;
        if (!text.empty()) text += ' ';
        text += std::to_string(value) + ' ' + unit;
    };
    add(days, "d");
    add(hours, "h");
    add(rest, "min");
    return text;
}

std::string reportNoSamplesMessage(WallMinute from, WallMinute to) {
    return "Archiwum nie ma \u017Cadnego pomiaru z okresu " + reportPeriodText(from, to) +
           ". Raport nie zosta\u0142 utworzony.";
}

}  // namespace kalorvis
