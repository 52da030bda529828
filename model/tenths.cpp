#include "model/tenths.h"

#include <cstdlib>

namespace kalorvis {

std::string degreesText(TempValue value, std::string_view decimalSeparator) {
    return temperatureText(value, decimalSeparator) + " \u00B0C";
}

std::string degreesTextOfTenths(std::int64_t tenths, std::string_view decimalSeparator) {
    return degreesText(tenthsToTemperature(tenths), decimalSeparator);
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
