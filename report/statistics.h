#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>

#include "model/device_state.h"

namespace kalorvis {

// The highest, the lowest and the mean of a run of samples, and where the
// highest and the lowest first occur (an equal later sample does not move
// them). The mean is taken to tenths as the statistics window shows it.
struct SampleFigures {
    TempValue highest = 0;
    TempValue lowest = 0;
    TempValue mean = 0;
    std::size_t highestAt = 0;
    std::size_t lowestAt = 0;
};

// The figures of samples, which must not be empty.
SampleFigures describeSamples(std::span<const TempValue> samples);

// Computes MaxTemp, MinTemp and AvgTemp of the samples 1..SampleEnd-1 and
// returns true; returns false (and changes nothing) when there is no log to
// describe: LogReady clear, or a log without samples.
bool computeStatistics(DeviceState& state);

// A mean in ten-thousandths taken to tenths of a degree the way the
// statistics window always has: through an extended-precision quotient by
// the double nearest 0.1, rounded half to even.
TempValue meanToTenths(TempValue mean);

// The three display texts, " " + value + " C".
struct StatisticsTexts {
    std::string max;
    std::string min;
    std::string avg;
};
StatisticsTexts statisticsTexts(const DeviceState& state, std::string_view decimalSeparator);

}  // namespace kalorvis
