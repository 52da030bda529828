#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace kalorvis {

// The name its lines on standard error start with.
inline constexpr std::string_view kArchiveProgramName = "kalorvis-archive";

// The whole of kalorvis-archive: reads the arguments (without the program's
// name), runs the command and returns the exit code: 0 done, 1 an error (one
// Polish line on err), 2 a wrong command line. Tests call it in-process.
// Messages (help, -v, errors) are written in codeSet, the terminal's
// (nl_langinfo(CODESET)); the commands' output (CSV, figures, PDF) is not
// converted.
int runArchiveCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err,
                      const std::string& codeSet = "UTF-8");

}  // namespace kalorvis
