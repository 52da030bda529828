#pragma once

#include <string>
#include <string_view>

namespace kalorvis {

// The file name with "." + suffix added when its last part has none:
// "pomiary" becomes "pomiary.csv", "pomiary." becomes "pomiary.csv", while
// "pomiary.txt" stays as it is. A leading dot marks a hidden file, not a
// suffix: ".pomiary" becomes ".pomiary.csv".
std::string withSuffixIfNone(const std::string& path, std::string_view suffix);

}  // namespace kalorvis
