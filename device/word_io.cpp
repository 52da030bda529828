#include "device/word_io.h"

#include <cstring>

#include "platform/com_error.h"

namespace kalorvis {

void writeCommand(SerialLine& line, DeviceState& state, std::int16_t command) {
    state.CommandByte = command;
    const auto byte = static_cast<std::uint8_t>(static_cast<std::uint16_t>(command) & 0xFF);
    line.write(&byte, 1);
}

bool readWord(SerialLine& line, DeviceState& state) {
    // The read fills the word's bytes in place, low byte first, as the
    // little-endian variable the recorder's words were read into.
    std::uint8_t bytes[2];
    const auto current = static_cast<std::uint16_t>(state.RxWord);
    bytes[0] = static_cast<std::uint8_t>(current & 0xFF);
    bytes[1] = static_cast<std::uint8_t>(current >> 8);
    const std::size_t delivered = line.read(bytes, 2);
    state.RxWord =
        static_cast<std::int16_t>(static_cast<std::uint16_t>(bytes[0] | (bytes[1] << 8)));
    return delivered == 2;
}

void discardLeftovers(SerialLine& line) {
    if (line.inputCount() == 0) return;
    try {
        line.clear(true, false);
    } catch (const ComError&) {
        // See above: the write that follows tells whether the line works.
    }
}

}  // namespace kalorvis
