/*
 * Joins message and explanation with a newline or a space; without an explanation, the message is
 * returned unchanged.
 */
#include "platform/user_error.h"

#include "platform/error_box_text.h"

namespace kalorvis {

std::string UserError::boxMessage() const {
    if (explanation_.empty()) return what();
    return errorBoxText(what()) + "\n" + explanation_;
}

std::string UserError::oneLine() const {
    if (explanation_.empty()) return what();
    return errorBoxText(what()) + " " + explanation_;
}

}  // namespace kalorvis
