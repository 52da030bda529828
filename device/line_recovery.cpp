/*
 * Opens the port when asked and remembers how the last opening failed, so that shouldShow can keep
 * repeated errors of one outage quiet.
 */
#include "device/line_recovery.h"

#include "platform/com_error.h"

namespace kalorvis {

void LineRecovery::open() {
    openNoting();
}

void LineRecovery::reopen() {
    if (line_.connected()) line_.close();
    openNoting();
}

void LineRecovery::openNoting() {
    heldByAnother_ = false;
    try {
        line_.open();
    } catch (const ComError& error) {
        heldByAnother_ = openRefusedAsHeld(error);
        const std::string text = error.what();
        // Refusals with texts A, A, B give false, false, true: the first has nothing to differ
        // from.
        openErrorChanged_ = lastOpenError_.has_value() && *lastOpenError_ != text;
        lastOpenError_ = text;
        throw;
    }
}

bool LineRecovery::shouldShow(Origin origin) {
    const bool show = !reported_ || openErrorChanged_ || origin == Origin::User;
    reported_ = true;
    // The change is used up here, so later ticks with the same error stay quiet.
    openErrorChanged_ = false;
    return show;
}

void LineRecovery::requestWentThrough() {
    reported_ = false;
    lastOpenError_.reset();
    openErrorChanged_ = false;
}

}  // namespace kalorvis
