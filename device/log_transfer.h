#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "model/device_state.h"

namespace kalorvis {

// One log transfer as the recorder sent it: the date and time bytes, the
// sample words that fit the table, and how many further samples were dropped.
struct LogTransfer {
    std::uint8_t month = 0;
    std::uint8_t day = 0;
    std::uint8_t hour = 0;
    std::uint8_t minute = 0;
    std::vector<std::int16_t> samples;  // at most kMaxLogSamples
    std::size_t droppedSamples = 0;
};

// The sample table holds the samples and, after them, the terminator's value.
inline constexpr std::size_t kMaxLogSamples = SampleTable::kLast - 1;
// The recorder logs one sample every ten minutes into a memory of
// kMaxLogSamples, the oldest giving way to the newest once it is full.
inline constexpr int kLogSampleMinutes = 10;

// Collects the bytes of a log transfer as they come, in chunks of any size,
// and tells when the whole transfer is there. Words are taken only at even
// offsets from the fourth byte on, so a byte 9 inside the header or inside a
// sample is never mistaken for the end; the transfer ends with the first
// whole terminator word. Has no line and no timers.
class LogTransferAssembler {
  public:
    // Takes bytes until the transfer is complete; returns how many it took.
    // Bytes after the terminator are not taken. Once complete, takes nothing.
    std::size_t feed(std::span<const std::uint8_t> bytes);

    bool complete() const { return complete_; }
    // True until the first byte of the transfer has been fed.
    bool empty() const { return received_ == 0; }
    // Bytes taken so far, terminator included.
    std::size_t bytesReceived() const { return received_; }
    // The transfer collected so far; whole once complete().
    const LogTransfer& transfer() const { return transfer_; }

    // Forgets everything, ready for the next transfer.
    void reset();

  private:
    void takeWord(std::int16_t word);

    LogTransfer transfer_;
    std::size_t received_ = 0;
    std::uint8_t pendingLow_ = 0;  // first byte of a word whose second is awaited
    bool complete_ = false;
};

// Writes a complete transfer into the device state: the start date and time,
// samples 1..n, the terminator's value at n + 1, SampleIndex one past it and
// SampleEnd at the terminator's entry. Entries above n + 1 keep their values.
void applyLogTransfer(const LogTransfer& transfer, DeviceState& state);

}  // namespace kalorvis
