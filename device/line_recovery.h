#pragma once

#include <optional>
#include <string>

#include "platform/serial_line.h"

namespace kalorvis {

// Gets the line back after its device went away (a pulled adapter, an
// emulator that ended) or when the port never opened, and keeps the error
// boxes of such an outage from piling up.
//
// Nothing here runs by itself: the next request (a reading click, a cyclic
// tick or a download click) opens the same port again, once. With cyclic
// reading on that is one attempt every 4 s and nothing in between.
//
// Error boxes: the first error of an outage is shown. After it, errors from
// timer ticks and line events stay quiet until a request has gone through
// on a working line (the outage is over) or the port fails to open in
// another way than before (the cause changed, say from "no such device" to
// "permission denied"). A click always gets its box: the user asked.
class LineRecovery {
  public:
    // Where an error came from, for the decision above.
    enum class Origin { User, Tick };

    explicit LineRecovery(SerialLine& line) : line_(line) {}

    // The line cannot carry a request: it never opened, or its device has gone.
    bool down() const { return !line_.connected() || line_.failed(); }

    // Opens the line (the link start-up). Throws the opening's ComError.
    void open();
    // Closes what is left of a line that is down and opens the port again.
    // Throws the opening's ComError when the port is still away.
    void reopen();

    // A handler met a line error and the line is now down: whether to show it.
    bool shouldShow(Origin origin);
    // A request has gone through on a working line: any outage is over.
    void requestWentThrough();
    // The line is down and its latest opening was refused because another
    // program holds the port.
    bool heldByAnother() const { return down() && heldByAnother_; }

  private:
    void openNoting();

    SerialLine& line_;
    bool reported_ = false;
    std::optional<std::string> lastOpenError_;
    bool openErrorChanged_ = false;
    bool heldByAnother_ = false;
};

}  // namespace kalorvis
