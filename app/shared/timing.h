#pragma once

namespace kalorvis {

// Intervals of the windows' own timers, in milliseconds.
inline constexpr int kClockTickMs = 900;          // Timer1: the clock display
inline constexpr int kBusyAnimationStepMs = 100;  // Form2's moving dots
// An open chart follows the report pane this long after the pane's last
// change (typing, a file taken in by parts), not at every keystroke.
inline constexpr int kChartFollowMs = 250;
// After the main window is shown: the archive opens, automatic downloads start.
inline constexpr int kAutoDownloadStartDelayMs = 3000;
// The longest the program waits, once asked to end, for the rooms' last
// downloads (a transfer takes 1.7 s, behind at most one live exchange).
inline constexpr int kClosingDownloadLimitMs = 4000;
// The live watch's reminders and silence, looked at only while cyclic
// reading is on or an alarm lasts; an alarm is seen within this of its time.
inline constexpr int kWatchTickMs = 30000;
// The shown archive window asks this often whether the archive changed (a
// question to SQLite's shared memory, no read of the disk).
inline constexpr int kArchiveFollowMs = 1000;

}  // namespace kalorvis
