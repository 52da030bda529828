/*
 * Writes a fixed-point temperature as decimal text with integer arithmetic only, so no digit is
 * lost to floating-point rounding.
 */
#include "model/temperature.h"

namespace kalorvis {

std::string temperatureText(TempValue value, std::string_view decimalSeparator) {
    // Work on the magnitude as unsigned so that the most negative value is safe.
    const bool negative = value < 0;
    const std::uint64_t magnitude =
        negative ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
    const std::uint64_t whole = magnitude / kTenThousandthsPerDegree;
    std::uint64_t fraction = magnitude % kTenThousandthsPerDegree;

    std::string text;
    if (negative) text += '-';
    text += std::to_string(whole);
    if (fraction != 0) {
        char digits[4];
        // Filling from the right keeps leading zeros: 10500 leaves 500, stored as 0500 and cut to
        // 05, which gives 1,05 with a comma. The non-zero fraction ensures that the trimming
        // stops.
        for (int i = 3; i >= 0; --i) {
            digits[i] = static_cast<char>('0' + fraction % 10);
            fraction /= 10;
        }
        int length = 4;
        while (digits[length - 1] == '0') --length;
        text += decimalSeparator;
        text.append(digits, static_cast<std::size_t>(length));
    }
    return text;
}

}  // namespace kalorvis
