#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kalorvis {

// A temperature held exactly: a signed count of ten-thousandths of a degree
// Celsius. Words from the recorder are tenths, so they convert without loss.
using TempValue = std::int64_t;

inline constexpr TempValue kTenThousandthsPerDegree = 10000;
// One tenth of a degree, the recorder's step.
inline constexpr TempValue kTenThousandthsPerTenth = kTenThousandthsPerDegree / 10;

// A received word (signed tenths of a degree) as a temperature value.
constexpr TempValue wordToTemperature(std::int16_t word) {
    return static_cast<TempValue>(word) * kTenThousandthsPerTenth;
}

// The shortest decimal form: optional "-", whole degrees without leading
// zeros ("0" when none), and only for a non-zero fraction the separator and
// the fraction's digits without trailing zeros. No unit, no grouping.
std::string temperatureText(TempValue value, std::string_view decimalSeparator);

}  // namespace kalorvis
