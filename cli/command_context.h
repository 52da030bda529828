#pragma once

#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/user_error.h"

namespace kalorvis {

// What a command is given: its own arguments (after its name), the archive
// chosen with --archive, and where to write.
struct CommandContext {
    std::vector<std::string> args;
    std::string archivePath;
    std::ostream& out;
    std::ostream& err;
};

// A wrong command line: exit code 2, the message and a hint at --help.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A command that failed: exit code 1, told as one Polish line.
class CommandError : public UserError {
  public:
    using UserError::UserError;
};

// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitError = 1;
inline constexpr int kExitUsage = 2;

}  // namespace kalorvis
