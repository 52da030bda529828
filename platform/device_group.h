#pragma once

#include <string>

namespace kalorvis {

// The name of the group that owns the file at path (a device node: "dialout"
// for serial ports on Debian, "tty" for terminals, "uucp" elsewhere); empty
// when the file or its group cannot be found.
std::string deviceGroupName(const std::string& path);

}  // namespace kalorvis
