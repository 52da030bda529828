#pragma once

#include <cstdint>

namespace kalorvis {

// The timing of the recorder's exchanges, in milliseconds. The main window's
// timers are made with these intervals, the device logic re-arms them with
// them, and the tests drive virtual time by them.
inline constexpr int kCyclicReadingMs = 4000;   // Timer2: one reading request per tick
inline constexpr int kFirstAckWaitMs = 30;      // Timer4's stored interval
inline constexpr int kAckWaitMs = 20;           // Timer4 after a completed reading
inline constexpr int kTemperatureWaitMs = 900;  // Timer4 after the acknowledgement

// How long a download may keep the line without a sign of its transfer
// before it is given up.
inline constexpr std::int64_t kDownloadSilenceMs = 5000;
// Timer4 while a transfer is awaited: how often the download collects what
// has arrived and looks for a failed line or a stalled transfer. A stall so
// ends between kDownloadSilenceMs and that plus one step after the last byte.
inline constexpr int kDownloadWatchMs = 500;
// How often a blocking fetch (device/log_fetch.h), having no event to wake
// it, looks at the line.
inline constexpr int kFetchPollMs = 5;

}  // namespace kalorvis
