#pragma once

#include <cstdint>

#include "model/device_state.h"
#include "platform/serial_line.h"

namespace kalorvis {

// Command write: CommandByte takes the command and its low byte goes on the
// line. Throws ComError when the line refuses the write.
void writeCommand(SerialLine& line, DeviceState& state, std::int16_t command);

// Word read: up to two bytes into RxWord, low byte first. Bytes that have not
// arrived leave their half of RxWord as it was. Returns true only when a whole
// fresh word (both bytes) arrived. Throws ComError when the line refuses.
bool readWord(SerialLine& line, DeviceState& state);

// Drops bytes left over from earlier traffic before a new command, so they
// are not taken for its reply. A refused clearing is not the command's
// failure: the line empties its own queue anyway, and a line whose device
// has gone fails at the command's write, which is the error to report.
void discardLeftovers(SerialLine& line);

}  // namespace kalorvis
