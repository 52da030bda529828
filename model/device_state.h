#pragma once

#include <array>
#include <cstdint>

#include "model/temperature.h"

namespace kalorvis {

// The log's sample table, entries numbered 1 to 400 as the transfer fills
// them. Access outside 1..400 is a programming error and is refused.
class SampleTable {
  public:
    static constexpr int kFirst = 1;
    static constexpr int kLast = 400;

    TempValue& operator[](int entry) { return entries_.at(checked(entry)); }
    const TempValue& operator[](int entry) const { return entries_.at(checked(entry)); }

  private:
    static std::size_t checked(int entry) {
        // at() below throws std::out_of_range for anything outside the table.
        return entry >= kFirst && entry <= kLast ? static_cast<std::size_t>(entry - kFirst)
                                                 : static_cast<std::size_t>(-1);
    }
    std::array<TempValue, kLast> entries_{};
};

// Recorder commands: one byte each on the line.
inline constexpr std::int16_t cmdDownloadLog = 1;
inline constexpr std::int16_t cmdMeasure = 2;
inline constexpr std::int16_t cmdHello = 3;
// The acknowledgement word, and the word that ends a log transfer; the
// terminator's second byte (C4 09) is the line's event character.
inline constexpr std::int16_t kAckWord = 3;
inline constexpr std::int16_t LogTerminator = 2500;

// Everything the device logic shares for the whole run. Numbers start at 0 and
// flags clear; the link start-up gives the flags their start values.
struct DeviceState {
    std::int16_t RxWord = 0;
    std::int16_t CommandByte = 0;

    bool AwaitingAck = false;
    bool ReadingPending = false;
    bool DevicePresent = false;
    bool LogReady = false;

    TempValue Temperature = 0;
    TempValue MinTemp = 0;
    TempValue MaxTemp = 0;
    TempValue AvgTemp = 0;

    SampleTable Samples;
    std::int16_t SampleIndex = 0;
    std::int16_t SampleEnd = 0;

    std::int16_t StartMonth = 0;
    std::int16_t StartDay = 0;
    std::int16_t LogHour = 0;
    std::int16_t LogMinute = 0;

    // Step 1 of the link start-up.
    void resetForLinkStartup() {
        AwaitingAck = true;
        ReadingPending = false;
        DevicePresent = false;
        LogReady = false;
    }
};

}  // namespace kalorvis
