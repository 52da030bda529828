/*
 * Builds "program: text" lines and writes them straight to the standard error descriptor, without
 * stdio buffering. The UserError overloads reduce the error to its oneLine() and pass it to the
 * text versions.
 */
#include "platform/error_log.h"

#include <unistd.h>

#include <cerrno>

#include "platform/user_error.h"

namespace kalorvis {

std::string errorLine(std::string_view program, std::string_view text) {
    std::string line;
    // The 3 covers the colon, the space and the line break.
    line.reserve(program.size() + text.size() + 3);
    line.append(program).append(": ").append(text).push_back('\n');
    return line;
}

std::string errorLine(std::string_view program, const UserError& error) {
    return errorLine(program, error.oneLine());
}

void logError(std::string_view text, std::string_view program) {
    const std::string line = errorLine(program, text);
    std::size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(STDERR_FILENO, line.data() + done, line.size() - done);
        // Interrupted before any byte went out: the same rest is tried again.
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return;  // nowhere to tell it: the log is best effort
        // A short write continues from the first unsent byte.
        done += static_cast<std::size_t>(n);
    }
}

void logError(const UserError& error, std::string_view program) {
    logError(error.oneLine(), program);
}

}  // namespace kalorvis
