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
    void open() override;
    void close() override { connected_ = false; }
    bool connected() const override { return connected_; }
    std::size_t write(const std::uint8_t* data, std::size_t count) override;
    std::size_t read(std::uint8_t* buffer, std::size_t count) override;
    void clear(bool input, bool output) override;
    std::size_t inputCount() const override { return input_.size(); }
    void setRxFlagHandler(std::function<void()> handler) override { rxFlag_ = std::move(handler); }
    // A failed opening names the port as its device (none while it is empty).
    std::string portName() const override { return portName_; }
    void setPortName(std::string portName) override { portName_ = std::move(portName); }

    // Bytes arrive: all of them enter the input queue, then the received-flag
    // handler runs once for each event character (9) among them.
    void deliver(const std::vector<std::uint8_t>& bytes);

    // Called for every byte the program writes (a recorder listens here).
    std::function<void(std::uint8_t)> onWrite;

    // Failure injection: the next calls of that kind throw ComError.
    bool failOpen = false;
    bool failWrite = false;
    bool failRead = false;
    bool failClear = false;
    int errorCode = 5;

    std::vector<std::uint8_t> written;
    int readCalls = 0;
    int clearCalls = 0;

  private:
    bool connected_ = false;
    std::deque<std::uint8_t> input_;
    std::function<void()> rxFlag_;
    std::string portName_;
};

}  // namespace kalorvis::testing_support
