#pragma once

#include <stdexcept>
#include <string>

namespace kalorvis {

// An error the user is told about, in Polish: what() is the message (the
// first line, the program's exact text) and explanation() an optional line
// saying why and what to do. Every layer throws this or a type derived from
// it; the error box shows boxMessage(), the command line and the log write
// oneLine().
class UserError : public std::runtime_error {
  public:
    explicit UserError(const std::string& message, std::string explanation = {})
        : std::runtime_error(message), explanation_(std::move(explanation)) {}

    const std::string& explanation() const { return explanation_; }
    // The message as the error box shows it: the first line with the box's
    // full-stop rule applied, the explanation on a line below it; the message
    // alone (the box adds its full stop) when there is no explanation.
    std::string boxMessage() const;
    // Both on one line, for a terminal or the log.
    std::string oneLine() const;

  private:
    std::string explanation_;
};

}  // namespace kalorvis
