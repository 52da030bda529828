/*
 * Turns the recorder's byte stream into a LogTransfer and writes a finished one into the device
 * state. feed routes each byte by its offset in the transfer: four header bytes, then low and high
 * halves of words, which takeWord stores, counts as dropped or recognises as the end. The position
 * persists between calls, so chunk borders may fall anywhere; reset is needed before another
 * transfer.
 */
#include "device/log_transfer.h"

namespace kalorvis {

namespace {
constexpr std::size_t kHeaderBytes = 4;
}

std::size_t LogTransferAssembler::feed(std::span<const std::uint8_t> bytes) {
    std::size_t taken = 0;
    while (taken < bytes.size() && !complete_) {
        const std::uint8_t byte = bytes[taken++];
        const std::size_t offset = received_++;
        switch (offset) {
            case 0:
                transfer_.month = byte;
                break;
            case 1:
                transfer_.day = byte;
                break;
            case 2:
                transfer_.hour = byte;
                break;
            case 3:
                transfer_.minute = byte;
                break;
            default:
                // Offset 4 is a low byte and offset 5 its high byte: 0x2C then 0x01 gives 0x012C,
                // or 300. A low byte ending a chunk waits in pendingLow_ for the next call.
                if ((offset - kHeaderBytes) % 2 == 0) {
                    pendingLow_ = byte;
                } else {
                    takeWord(static_cast<std::int16_t>(
                        static_cast<std::uint16_t>(pendingLow_ | (byte << 8))));
                }
        }
    }
    return taken;
}

void LogTransferAssembler::takeWord(std::int16_t word) {
    // Tested before the room check, so a full sample list still lets the end be recognised.
    if (word == LogTerminator) {
        complete_ = true;
    } else if (transfer_.samples.size() < kMaxLogSamples) {
        transfer_.samples.push_back(word);
    } else {
        // No room left before the terminator's entry: read on to the end.
        ++transfer_.droppedSamples;
    }
}

void LogTransferAssembler::reset() {
    transfer_ = LogTransfer{};
    received_ = 0;
    pendingLow_ = 0;
    complete_ = false;
}

void applyLogTransfer(const LogTransfer& transfer, DeviceState& state) {
    state.StartMonth = transfer.month;
    state.StartDay = transfer.day;
    state.LogHour = transfer.hour;
    state.LogMinute = transfer.minute;
    state.SampleIndex = SampleTable::kFirst;
    for (const std::int16_t word : transfer.samples) {
        // Three samples fill entries 1 to 3, the terminator goes to 4, SampleIndex ends at 5 and
        // SampleEnd at 4.
        if (state.SampleIndex >= SampleTable::kLast) break;  // the terminator's entry stays free
        state.Samples[state.SampleIndex++] = wordToTemperature(word);
    }
    state.Samples[state.SampleIndex++] = wordToTemperature(LogTerminator);
    state.SampleEnd = static_cast<std::int16_t>(state.SampleIndex - 1);
    // The last word read was the terminator, as a word-by-word decode leaves it.
    state.RxWord = LogTerminator;
}

}  // namespace kalorvis
