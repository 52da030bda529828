#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/serial_line.h"

namespace kalorvis::testing_support {

// A serial line held in memory: tests put incoming bytes on it, read what the
// program wrote and make any operation fail the way the system would.
class FakeSerialLine final : public SerialLine {
  public:
    // A fresh opening: nothing from before belongs to it, and the device is there.
    void open() override;
    void close() override;
    bool connected() const override { return connected_; }
    bool failed() const override { return connected_ && gone; }
    std::size_t write(const std::uint8_t* data, std::size_t count) override;
    std::size_t read(std::uint8_t* buffer, std::size_t count) override;
    void clear(bool input, bool output) override;
    std::size_t inputCount() const override { return input_.size(); }
    void setRxFlagHandler(std::function<void()> handler) override { rxFlag_ = std::move(handler); }
    // A failed opening names the port as its device (none while it is empty).
    std::string portName() const override { return portName_; }
    void setPortName(std::string portName) override { portName_ = std::move(portName); }

    // Bytes arrive: all of them enter the input queue, then the received-flag
    // handler runs once for each event character (9) among them. A closed
    // line, or one whose device has gone, takes none.
    void deliver(const std::vector<std::uint8_t>& bytes);

    // Called for every byte the program writes (a recorder listens here).
    std::function<void(std::uint8_t)> onWrite;

    // Failure injection: the next calls of that kind throw ComError, on a
    // line whose device is still there (a refused operation).
    bool failOpen = false;
    bool failWrite = false;
    bool failRead = false;
    bool failClear = false;
    // The device has gone (adapter pulled): every operation that needs it
    // throws, after what had arrived is read, until the line is closed.
    bool gone = false;
    int errorCode = 5;

    std::vector<std::uint8_t> written;
    int openCalls = 0;
    int readCalls = 0;
    int clearCalls = 0;

  private:
    bool connected_ = false;
    std::deque<std::uint8_t> input_;
    std::function<void()> rxFlag_;
    std::string portName_;
};

}  // namespace kalorvis::testing_support
