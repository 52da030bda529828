#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "model/temperature.h"

namespace kalorvis {

// Tenths of a degree, as the recorder words, the archive and the settings
// hold temperatures, and their ways into the other forms.

// Tenths as a temperature value (exact).
constexpr TempValue tenthsToTemperature(std::int64_t tenths) {
    return static_cast<TempValue>(tenths) * kTenThousandthsPerTenth;
}

// A temperature value as tenths, half a tenth rounded away from zero.
constexpr std::int32_t roundedTenths(TempValue value) {
    const TempValue half = value < 0 ? -kTenThousandthsPerTenth / 2 : kTenThousandthsPerTenth / 2;
    return static_cast<std::int32_t>((value + half) / kTenThousandthsPerTenth);
}

// Tenths as degrees in a double.
constexpr double tenthsToDegrees(std::int64_t tenths) {
    return static_cast<double>(tenths) / 10.0;
}

// "21,5 °C": the temperature with decimalSeparator and the unit, always to one
// decimal ("7,0 °C", never "7 °C"), a finer value rounded to tenths (half
// away from zero). How the windows' figures, the alarms and the printed
// report give a temperature; the recorder's report pane keeps its own form.
std::string degreesText(TempValue value, std::string_view decimalSeparator);
// The same for tenths: "21,5 °C", "-18,0 °C".
std::string degreesTextOfTenths(std::int64_t tenths, std::string_view decimalSeparator);

// Tenths with a full stop, shortest: "21.5", "-0.5", "21".
std::string tenthsText(std::int64_t tenths);

}  // namespace kalorvis
