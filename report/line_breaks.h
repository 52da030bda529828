#pragma once

#include <string>
#include <string_view>

namespace kalorvis {

// The text before the first zero byte (all of it when there is none): a zero
// byte ends the text the pane shows.
std::string_view untilZeroByte(std::string_view bytes);

// Turns every line break into CR LF: CR LF stays one break, a lone CR and a
// lone LF each become one. So CR CR LF gives two breaks with an empty line
// between, and LF CR gives two breaks. Other bytes are kept.
std::string normaliseLineBreaks(std::string_view bytes);

}  // namespace kalorvis
