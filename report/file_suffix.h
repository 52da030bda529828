#pragma once

#include <string>
#include <string_view>

namespace kalorvis {

// The file name with "." + suffix added when its last part has none:
// "pomiary" becomes "pomiary.csv", "pomiary." becomes "pomiary.csv", while
// "pomiary.txt" stays as it is. A leading dot marks a hidden file, not a
// suffix: ".pomiary" becomes ".pomiary.csv".
std::string withSuffixIfNone(const std::string& path, std::string_view suffix);

// The name a file typed by the user is written under: withSuffixIfNone, but
// a name that ends in "/" or names an existing folder, or an existing file
// that is not a regular one (/dev/null, a FIFO, a terminal), is kept as it
// is: such a file is written in place, a folder refused by the write.
std::string outputFileName(const std::string& path, std::string_view suffix);

}  // namespace kalorvis
