#pragma once

#include <string>
#include <string_view>

namespace kalorvis {

// Report files hold Windows-1250 bytes; the report pane holds UTF-8 text.

// Each byte becomes one character. The five byte values the code page leaves
// unassigned (0x81, 0x83, 0x88, 0x90, 0x98) become the control characters
// U+0081 etc., so that every byte comes back unchanged when written again.
std::string cp1250ToUtf8(std::string_view bytes);

// Each character becomes one byte. A character the code page cannot hold,
// and each byte of malformed UTF-8, is written as "?".
std::string utf8ToCp1250(std::string_view text);

}  // namespace kalorvis
