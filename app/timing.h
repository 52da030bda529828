#pragma once

namespace kalorvis {

// Intervals of the windows' own timers, in milliseconds.
inline constexpr int kClockTickMs = 900;          // Timer1: the clock display
inline constexpr int kBusyAnimationStepMs = 100;  // Form2's moving dots
// The live watch's reminders and silence, looked at only while cyclic
// reading is on or an alarm lasts; an alarm is seen within this of its time.
inline constexpr int kWatchTickMs = 30000;

}  // namespace kalorvis
