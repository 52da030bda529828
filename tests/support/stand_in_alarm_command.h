#pragma once

#include <sys/stat.h>

#include <fstream>
#include <string>
#include <vector>

namespace kalorvis::testing_support {

// A stand-in alarm command: a script that appends one line to logFile, the
// given shell words (e.g. "$KALORVIS_EVENT") expanded and joined by spaces.
inline void writeStandInAlarmCommand(const std::string& script, const std::string& logFile,
                                     const std::vector<std::string>& words) {
    std::string format, arguments;
    for (const std::string& word : words) {
        format += format.empty() ? "%s" : " %s";
        arguments += " \"" + word + "\"";
    }
    std::ofstream(script) << "#!/bin/sh\nprintf '" << format << "\\n'" << arguments << " >> "
                          << logFile << "\n";
    ::chmod(script.c_str(), 0700);
}

// The lines of a text file (none where it is missing).
inline std::vector<std::string> linesOf(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

}  // namespace kalorvis::testing_support
