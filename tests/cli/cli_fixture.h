#pragma once

#include <stdlib.h>

#include <sstream>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "cli/archive_command.h"
#include "tests/support/temp_folder.h"

namespace kalorvis::testing_support {

// What one run of kalorvis-archive gave.
struct CliRun {
    int code = -1;
    std::string out;
    std::string err;
};

inline CliRun runCli(const std::vector<std::string>& args) {
    std::ostringstream out;
    std::ostringstream err;
    CliRun run;
    run.code = runArchiveCommand(args, out, err);
    run.out = out.str();
    run.err = err.str();
    return run;
}

// A home of its own for each test: the settings file and the default
// archive live under it, never under the user's.
class CliHome {
  public:
    CliHome() : folder_("kalorvis-cli") {
        ::setenv("XDG_CONFIG_HOME", folder_.path("config").c_str(), 1);
        ::setenv("XDG_DATA_HOME", folder_.path("data").c_str(), 1);
        ::unsetenv("KALORVIS_COM1");
    }
    std::string path(const std::string& name) const { return folder_.path(name); }
    std::string settingsFile() const { return folder_.path("config/kalorvis/kalorvis.conf"); }

  private:
    TempFolder folder_;
};

}  // namespace kalorvis::testing_support
