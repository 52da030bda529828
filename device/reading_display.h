#pragma once

#include <string>
#include <string_view>

#include "model/temperature.h"

namespace kalorvis {

// The temperature display's text: " T: " + value + " C".
std::string readingDisplayText(TempValue value, std::string_view decimalSeparator);

// The application title after a reading: "T: " + value + " °C" (UTF-8).
std::string readingTitleText(TempValue value, std::string_view decimalSeparator);

// The meter position: whole degrees, a half going to the even neighbour.
// Computed on the integer, so 22.5 gives 22 and -2.5 gives -2 exactly.
// Not clamped: the meter holds the position within its own scale.
TempValue meterPosition(TempValue value);

}  // namespace kalorvis
