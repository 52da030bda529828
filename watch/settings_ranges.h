#pragma once

#include <cstdint>
#include <optional>

#include "archive/analysis.h"
#include "watch/limits.h"

namespace kalorvis {

// What each setting may hold: the one definition the settings dialog and
// the settings file's reader both check against.

inline constexpr int kMaxDownloadEveryHours = 48;  // 0: off
// The limits lie within the sensor's range: what the figures take for a
// temperature at all.
inline constexpr std::int32_t kLowestLimitTenths = kSensorLowestTenths;    // -100 degrees
inline constexpr std::int32_t kHighestLimitTenths = kSensorHighestTenths;  // 150 degrees
inline constexpr int kMaxDelayMinutes = 24 * 60;
inline constexpr std::int32_t kMaxHysteresisTenths = 100;  // 10 degrees
inline constexpr int kMinSilentMinutes = 1;
inline constexpr int kMaxSilentMinutes = 24 * 60;
inline constexpr int kMaxBackupKeep = 365;  // daily copies kept
// How often the watch service reads the recorder, in seconds.
inline constexpr int kMinReadEverySeconds = 5;
inline constexpr int kMaxReadEverySeconds = 3600;
// [alarm] heartbeat_hours: 0 (off) or 1 up to a week.
inline constexpr int kMaxHeartbeatHours = 168;

// Whether a limit lies in the range the limits accept.
constexpr bool limitInRange(std::int32_t tenths) {
    return tenths >= kLowestLimitTenths && tenths <= kHighestLimitTenths;
}

// The widest hysteresis the limits allow: 10 degrees, and with both limits
// set no more than half the band between them, so that the way back inside
// one limit never reaches past the other (an excursion on one side always
// ends before one on the other side can begin).
constexpr std::int32_t widestHysteresisTenths(const Limits& limits) {
    if (limits.lowerTenths && limits.upperTenths) {
        const std::int32_t half = (*limits.upperTenths - *limits.lowerTenths) / 2;
        return half < kMaxHysteresisTenths ? (half < 0 ? 0 : half) : kMaxHysteresisTenths;
    }
    return kMaxHysteresisTenths;
}

// Both limits set with the lower one above the upper one: refused (the
// dialog asks for more, a lower limit below the upper one).
constexpr bool limitsOutOfOrder(const Limits& limits) {
    return limits.lowerTenths && limits.upperTenths && *limits.lowerTenths > *limits.upperTenths;
}

// The presets of "Ustawienia" (names UTF-8).
struct LimitsPreset {
    const char* name;
    std::optional<std::int32_t> lowerTenths;
    std::optional<std::int32_t> upperTenths;
};
inline constexpr LimitsPreset kLimitsPresets[] = {
    {"Chłodnia (do 8 °C)", std::nullopt, 80},
    {"Lodówka na leki (2–8 °C)", 20, 80},
    {"Mroźnia (do −18 °C)", std::nullopt, -180},
};

}  // namespace kalorvis
