#pragma once

#include <memory>
#include <string>

#include "archive/archive.h"

namespace kalorvis {

// The program's archive, opened on first use (never on the start-up path).
// One connection on the user-interface thread.
class ArchiveAccess {
  public:
    explicit ArchiveAccess(std::string path = Archive::defaultPath());
    ~ArchiveAccess();

    // The archive, opened now if it was not; nullptr when it cannot be opened
    // (error() then says why, in Polish, naming the file). A failed opening
    // is tried again on the next call.
    Archive* archive();
    const std::string& error() const { return error_; }
    const std::string& path() const { return path_; }

  private:
    std::string path_;
    std::unique_ptr<Archive> archive_;
    std::string error_;
};

}  // namespace kalorvis
