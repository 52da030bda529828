#pragma once

namespace kalorvis {

// Intervals of the windows' own timers, in milliseconds.
inline constexpr int kClockTickMs = 900;          // Timer1: the clock display
inline constexpr int kBusyAnimationStepMs = 100;  // Form2's moving dots

}  // namespace kalorvis
