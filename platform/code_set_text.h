#pragma once

#include <string>
#include <string_view>

namespace kalorvis {

// Turns text in the named code set (as nl_langinfo(CODESET) names it, e.g.
// "ISO-8859-2") into UTF-8. UTF-8 and ASCII text pass unchanged. A byte the
// code set does not define, or a code set the system cannot convert from,
// gives "?" for each byte outside ASCII, so that nothing unreadable reaches
// the screen or a report.
std::string codeSetTextToUtf8(std::string_view text, const std::string& codeSet);

// The other way: UTF-8 text in the named code set, for a terminal whose
// locale is not UTF-8 (pl_PL.ISO-8859-2). A character the code set lacks is
// written as its nearest form ("„" as "\"") or as "?". UTF-8 and ASCII text,
// and the C locale's ASCII (no code set chosen), pass unchanged.
std::string utf8ToCodeSetText(std::string_view text, const std::string& codeSet);

}  // namespace kalorvis
