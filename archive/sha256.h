#pragma once

#include <string>
#include <string_view>

namespace kalorvis {

// The SHA-256 of bytes as 64 lower-case hex digits (FIPS 180-4). Small and
// self-contained: the archive names imported files by it, and needs no more.
std::string sha256Hex(std::string_view bytes);

}  // namespace kalorvis
