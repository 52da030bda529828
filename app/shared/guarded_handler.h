#pragma once

#include <functional>

namespace kalorvis {

class ErrorBox;
class SerialPortList;

// Runs one handler of a window or of the recorder's session. An error it
// throws is shown in the error box and the rest of the handler is skipped: a
// port that cannot be opened is explained on a second line (naming the
// serial ports present: these, or the system's when null), a file that
// cannot be written or read says why on a second line.
void runGuarded(ErrorBox& errorBox, const SerialPortList* serialPorts,
                const std::function<void()>& handler);

}  // namespace kalorvis
