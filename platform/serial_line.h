#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

namespace kalorvis {

// The line's event character (TAB): each such byte received raises the
// received-flag event. It is the second byte of the recorder's log terminator.
inline constexpr std::uint8_t kEventChar = 9;

// What the device logic needs of the serial line. The real line (ComPort) is
// a termios device with a monitor thread; tests may supply their own.
// Every operation that the system refuses throws ComError.
class SerialLine {
  public:
    virtual ~SerialLine() = default;

    // Opens the line with its fixed settings; throws ComError and leaves the
    // line closed on any failure.
    virtual void open() = 0;
    // Closes the line; does nothing on a closed line. Never blocks for long.
    // A line whose device has gone is closed the same way and may then be
    // opened again.
    virtual void close() = 0;
    virtual bool connected() const = 0;
    // True while the line is open but its device has gone (adapter pulled,
    // far end hung up): every operation that needs the device fails until the
    // line is closed. Bytes that arrived before are still delivered.
    virtual bool failed() const = 0;

    // Sends count bytes; returns the number written. Throws on a closed line.
    virtual std::size_t write(const std::uint8_t* data, std::size_t count) = 0;
    // Returns at once with at most count bytes that have already arrived,
    // placed from the start of buffer; bytes of buffer beyond those delivered
    // are left untouched. Returns the number delivered.
    virtual std::size_t read(std::uint8_t* buffer, std::size_t count) = 0;
    // Discards waiting input and/or unsent output. The line's own input queue
    // is emptied even when the system refuses (which then throws), so bytes
    // of a refused clearing never turn up for a later read.
    virtual void clear(bool input, bool output) = 0;
    // Bytes waiting in the input queue.
    virtual std::size_t inputCount() const = 0;

    // Handler of the received-flag event: called on the user-interface
    // thread once for each event character that entered the input queue.
    virtual void setRxFlagHandler(std::function<void()> handler) = 0;

    // The port the line opens (a name such as "COM1" or a device path).
    // Pointing the line at another port takes effect with its next opening.
    virtual std::string portName() const = 0;
    virtual void setPortName(std::string portName) = 0;
};

}  // namespace kalorvis
