#pragma once

#include <string>

namespace kalorvis {

// Why SQLite refused, in Polish, from its result code (primary or extended):
// the reason part of the archive's error sentences, so that no English text
// of the library reaches a window or the command line.
std::string sqliteReasonText(int code);

}  // namespace kalorvis
