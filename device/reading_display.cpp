/*
 * Formats a temperature for the display and the title, and rounds it to whole degrees for the
 * meter using integers only.
 */
#include "device/reading_display.h"

namespace kalorvis {

std::string readingDisplayText(TempValue value, std::string_view decimalSeparator) {
    return " T: " + temperatureText(value, decimalSeparator) + " C";
}

std::string readingTitleText(TempValue value, std::string_view decimalSeparator) {
    return "T: " + temperatureText(value, decimalSeparator) + " \u00B0C";
}

TempValue meterPosition(TempValue value) {
    // Floor division, then look at the remainder (always 0..divisor-1).
    TempValue whole = value / kTenThousandthsPerDegree;
    // The remainder takes the dividend's sign: -2.5 gives -2 and -0.5, corrected to -3 and +0.5;
    // the tie then moves odd -3 up to -2.
    TempValue rest = value % kTenThousandthsPerDegree;
    if (rest < 0) {
        rest += kTenThousandthsPerDegree;
        --whole;
    }
    const TempValue twice = 2 * rest;
    if (twice > kTenThousandthsPerDegree || (twice == kTenThousandthsPerDegree && whole % 2 != 0)) {
        ++whole;
    }
    return whole;
}

}  // namespace kalorvis
