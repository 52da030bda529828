#pragma once

#include <cstdint>
#include <vector>

#include "tests/support/fake_serial_line.h"
#include "tests/support/virtual_time.h"

namespace kalorvis::testing_support {

// The two bytes of a word, low byte first, as the recorder sends it.
std::vector<std::uint8_t> wordBytes(std::int16_t word);

// A complete log transfer: date, time, the samples and the terminator.
std::vector<std::uint8_t> logTransferBytes(std::uint8_t month, std::uint8_t day, std::uint8_t hour,
                                           std::uint8_t minute,
                                           const std::vector<std::int16_t>& samples);

// A Velquist recorder on the far end of a FakeSerialLine: answers each command
// after a delay in virtual time. Every answer can be changed or switched off.
class FakeRecorder {
  public:
    FakeRecorder(VirtualTime& time, FakeSerialLine& line);

    void setTemperature(std::int16_t word) { temperatureReply = wordBytes(word); }

    bool present = true;
    std::vector<std::uint8_t> ackReply{0x03, 0x00};
    std::int64_t ackDelayMs = 5;
    std::vector<std::uint8_t> temperatureReply{0x0E, 0x01};  // 27.0
    std::int64_t temperatureDelayMs = 300;
    std::vector<std::uint8_t> logTransfer = logTransferBytes(3, 15, 14, 40, {227, 226});
    bool answersDownload = true;
    std::int64_t logDelayMs = 200;
    // 0 sends the transfer in one piece; otherwise pieces of this size, spaced.
    std::size_t logChunkBytes = 0;
    std::int64_t logChunkSpacingMs = 20;

  private:
    void answer(std::uint8_t command);
    void send(std::int64_t delayMs, std::vector<std::uint8_t> bytes);

    VirtualTime& time_;
    FakeSerialLine& line_;
};

}  // namespace kalorvis::testing_support
