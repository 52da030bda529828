#pragma once

#include <optional>
#include <string>

namespace kalorvis {

// The live watch without a window, until SIGTERM or SIGINT (SIGHUP reads
// the settings again): every room with a port, each on its own, or only the
// room named `only`. What `kalorvis-archive watch` runs, in the program
// kalorvis-watch-service that it becomes (no Qt, so a small resident set).
// Returns the exit status; throws UserError (an archive that cannot be
// opened, signals that cannot be taken) before the watch starts.
int runWatchService(const std::string& archivePath, const std::optional<std::string>& only);

// Where kalorvis-watch-service lies for the running program: beside it (the
// build tree), else in ../libexec/kalorvis/ (the installed package). Empty
// when neither holds one.
std::string watchServiceProgram();

}  // namespace kalorvis
