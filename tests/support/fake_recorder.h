#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "tests/support/fake_serial_line.h"
#include "tests/support/virtual_time.h"
#include "tools/recorder_model.h"

namespace kalorvis::testing_support {

// A log transfer as the recorder model sends it: date, time, the samples and
// the terminator. For tests that need a recorder's bytes; tests of the
// decoder spell their bytes out instead.
std::vector<std::uint8_t> logTransferBytes(std::uint8_t month, std::uint8_t day, std::uint8_t hour,
                                           std::uint8_t minute,
                                           const std::vector<std::int16_t>& samples);

// A Velquist recorder on the far end of a FakeSerialLine, on virtual time.
// What it answers comes from the recorder model (the one the emulator
// speaks); this class only adds the time each reply takes to arrive and lets
// a test put its own bytes in place of a reply.
class FakeRecorder {
  public:
    FakeRecorder(VirtualTime& time, FakeSerialLine& line);

    const emu::RecorderModel& model() const { return model_; }
    // The fault mode; the garbage fault's unasked bursts start when it is set.
    void setFault(emu::Fault fault);

    // The live temperature, in tenths; drops a temperatureReply set before.
    void setTemperature(std::int16_t tenths);
    // The recorder goes on logging on virtual time; its clock starts now, at
    // the last logged sample.
    void logLive(const emu::LiveLog& live);

    bool present = true;
    std::int64_t ackDelayMs = 5;
    std::int64_t temperatureDelayMs = 300;
    bool answersDownload = true;
    std::int64_t logDelayMs = 200;
    // 0 sends the transfer in one piece; otherwise pieces of this size, spaced.
    std::size_t logChunkBytes = 0;
    std::int64_t logChunkSpacingMs = 20;

    // A test's own bytes in place of the model's reply (a broken or foreign
    // one); empty bytes mean no reply at all. Unset: the model answers.
    std::optional<std::vector<std::uint8_t>> ackReply;
    std::optional<std::vector<std::uint8_t>> temperatureReply;
    std::optional<std::vector<std::uint8_t>> logTransfer;

  private:
    void answer(std::uint8_t command);
    void send(std::int64_t delayMs, std::vector<std::uint8_t> bytes);
    // Returns when the last chunk is due.
    std::int64_t sendInChunks(std::int64_t delayMs, const std::vector<std::uint8_t>& bytes);
    void sendUnasked(int number);
    void scheduleNextSample();

    VirtualTime& time_;
    FakeSerialLine& line_;
    emu::RecorderModel model_;
    bool unaskedRunning_ = false;
    std::int64_t liveStartMs_ = 0;
    int liveGeneration_ = 0;
};

}  // namespace kalorvis::testing_support
