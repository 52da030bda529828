#pragma once

#include <string>
#include <string_view>

namespace kalorvis {

class UserError;

// The name the windowed program's lines on standard error start with.
inline constexpr std::string_view kProgramLogName = "kalorvis";

// The one shape of a message on a terminal: "program: text" and a line break.
std::string errorLine(std::string_view program, std::string_view text);
std::string errorLine(std::string_view program, const UserError& error);

// Writes errorLine to the process's standard error in one write(), so lines
// logged from several threads (the alarm command's watcher, the user-interface
// thread) never run into each other.
void logError(std::string_view text, std::string_view program = kProgramLogName);
void logError(const UserError& error, std::string_view program = kProgramLogName);

}  // namespace kalorvis
