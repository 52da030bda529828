#pragma once

#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/user_error.h"

namespace kalorvis {

// What a command is given: its own arguments (after its name, without the
// program's options), the archive chosen with --archive, the room chosen
// with --room, the settings file, and where to write.
// A command that succeeds writes nothing on out but its output (CSV, figures,
// a PDF for "-o -"): what it did is told only with -v (verbose), through
// say(), so that cron mails nothing for a run that went well.
struct CommandContext {
    std::vector<std::string> args;
    std::string archivePath;
    std::optional<std::string> room;  // --room NAME
    std::string settingsPath;
    std::ostream& out;
    std::ostream& err;
    bool verbose = false;
    // The terminal's code set (nl_langinfo(CODESET)); messages are written in it.
    std::string codeSet = "UTF-8";

    // A message line (Polish, UTF-8) on out, in the terminal's code set, only
    // when verbose.
    void say(std::string_view text) const;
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
