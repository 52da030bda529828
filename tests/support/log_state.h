#pragma once

#include <cstdint>
#include <vector>

#include "model/device_state.h"
#include "model/temperature.h"

namespace kalorvis::testing_support {

// A device state holding a decoded log as a transfer leaves it: the start
// date and time, the samples from entry 1 and the terminator's value after
// them.
inline DeviceState logState(int startDay, int startMonth, int hour, int minute,
                            const std::vector<std::int16_t>& words) {
    DeviceState state;
    state.StartDay = static_cast<std::int16_t>(startDay);
    state.StartMonth = static_cast<std::int16_t>(startMonth);
    state.LogHour = static_cast<std::int16_t>(hour);
    state.LogMinute = static_cast<std::int16_t>(minute);
    int entry = SampleTable::kFirst;
    for (std::int16_t w : words) state.Samples[entry++] = wordToTemperature(w);
    state.Samples[entry] = wordToTemperature(LogTerminator);
    state.SampleEnd = static_cast<std::int16_t>(entry);
    return state;
}

}  // namespace kalorvis::testing_support
