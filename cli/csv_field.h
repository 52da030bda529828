#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace kalorvis {

// The end of every CSV record (RFC 4180).
inline constexpr std::string_view kCsvRecordEnd = "\r\n";

// A text field of a CSV record as RFC 4180 writes it: in quotes, with quotes
// doubled, where it holds a comma, a quote or a line break; otherwise as it
// is. Text that a spreadsheet would take for a formula (beginning with "=",
// "+", "-", "@", a tab or a carriage return) gets a single quote before it,
// so it stays text. Numbers are never written through here: "-0.5" in a
// temperature column stays a number.
std::string csvField(std::string_view text);

// A UTC moment to the second, "2026-03-09T09:40:12Z".
std::string isoUtcSecond(std::int64_t secondsSinceEpoch);

}  // namespace kalorvis
