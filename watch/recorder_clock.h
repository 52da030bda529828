#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace kalorvis {

// The recorder's clock against the computer's, at each download: the
// newest sample's wall time against the download's. Within one sample
// interval and a little more the clocks agree; beyond kClockDifferenceSeconds
// the difference is told.
inline constexpr std::int64_t kClockDifferenceSeconds = 15 * 60;

// How far the recorder's clock is ahead of the computer's (seconds; 0 when
// it is not ahead, or not by more than one sample interval). Behind cannot
// be told from the samples: a recorder that stopped logging looks the same.
std::int64_t recorderAheadSeconds(std::int64_t newestSampleWallSeconds,
                                  std::int64_t downloadWallSeconds);

// The sentence told once when the difference is over kClockDifferenceSeconds,
// naming the room (empty: none named); nullopt when there is nothing to tell.
std::optional<std::string> recorderClockText(const std::string& room,
                                             std::int64_t newestSampleWallSeconds,
                                             std::int64_t downloadWallSeconds);

}  // namespace kalorvis
