/*
 * Builds temperature texts from integer tenths, so no floating-point digits enter the output. A
 * finer value is first rounded to tenths and then takes the same path as one already held in
 * tenths.
 */
#include "model/tenths.h"

#include <cstdlib>

namespace kalorvis {

std::string degreesText(TempValue value, std::string_view decimalSeparator) {
    return degreesTextOfTenths(roundedTenths(value), decimalSeparator);
}

std::string degreesTextOfTenths(std::int64_t tenths, std::string_view decimalSeparator) {
    // On the magnitude as unsigned, so that the most negative value is safe.
    const std::uint64_t magnitude =
        tenths < 0 ? 0 - static_cast<std::uint64_t>(tenths) : static_cast<std::uint64_t>(tenths);
    // The sign is taken from tenths because the whole part can be 0: -5 splits into 0 and 5.
    std::string text = tenths < 0 ? "-" : "";
    text += std::to_string(magnitude / 10);
    text += decimalSeparator;
    text += std::to_string(magnitude % 10);
    return text + " \u00B0C";
}

std::string tenthsText(std::int64_t tenths) {
    const std::int64_t whole = std::llabs(tenths) / 10;
    const std::int64_t fraction = std::llabs(tenths) % 10;
    std::string text = tenths < 0 ? "-" : "";
    text += std::to_string(whole);
    if (fraction != 0) text += "." + std::to_string(fraction);
    return text;
}

}  // namespace kalorvis
