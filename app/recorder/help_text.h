#pragma once

#include <array>
#include <string_view>

namespace kalorvis {

// The Help window's text, line by line, UTF-8. Every blank counts: several
// lines begin or end with spaces, and line 20 is five spaces alone.
inline constexpr std::size_t kHelpLineCount = 25;
extern const std::array<std::string_view, kHelpLineCount> kHelpLines;

}  // namespace kalorvis
