#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "watch/limits.h"

namespace kalorvis {

// What the live watch tells the user about, through every channel (desktop
// notification, tray icon, alarm command) and the archive.
struct AlarmEvent {
    enum class Kind {
        Start,      // an excursion began (KALORVIS_EVENT=start)
        Reminder,   // it still lasts, every 30 minutes (reminder)
        End,        // it ended (end)
        Silent,     // no reading for silent_minutes with cyclic reading on (silent)
        SilentEnd,  // a reading came again (silent-end)
        // The watch stopped while the alarm lasted: cyclic reading switched
        // off during a silence, or the program ended (watch-off). A gap in
        // the watch, never an all-clear: the cause may well go on.
        WatchOff,
    } kind = Kind::Start;
    bool above = true;                        // excursions: which limit
    std::optional<std::int32_t> tenths;       // the temperature now (none for silence)
    std::optional<std::int32_t> limitTenths;  // the limit crossed
    std::optional<std::int32_t> extremeTenths;
    std::int64_t sinceUtc = 0;  // when the excursion or silence began
    std::int64_t atUtc = 0;     // when this event happened
    bool ofSilence = false;     // WatchOff: the alarm no longer watched was a silence
};

// Turns live readings into alarms, each limit watched on its own (an
// excursion on one side never hides one on the other): an excursion starts when the temperature
// has stayed strictly above upper (below lower) for delay_minutes (0: at the
// first such reading) and ends when it is back inside by the hysteresis; a
// reminder every 30 minutes while it lasts. With cyclic reading on, no
// reading for silent_minutes is a silence, ended by the next reading.
// Plain logic on the times it is given (UTC seconds); no timers of its own.
class LiveWatch {
  public:
    using Sink = std::function<void(const AlarmEvent&)>;

    LiveWatch(Limits limits, int silentMinutes, Sink sink);

    void setLimits(Limits limits, int silentMinutes);
    // A reading went through.
    void reading(std::int32_t tenths, std::int64_t nowUtc);
    // Cyclic reading switched on or off (silence counts only while on).
    void cyclic(bool on, std::int64_t nowUtc);
    // Called now and then (every cyclic tick is enough): reminders, silence.
    void tick(std::int64_t nowUtc);
    // The watch ends (the program closes): every alarm that lasts stops
    // being watched now, each told as WatchOff.
    void stop(std::int64_t nowUtc);

    bool inAlarm() const;  // an excursion or a silence lasts
    std::optional<AlarmEvent> current() const;
    // Every alarm that lasts, each with the latest reading: the excursions
    // (in the order they began), then a silence.
    std::vector<AlarmEvent> lasting() const;
    // When the latest reading came (a reminder's may be old); none before any.
    std::optional<std::int64_t> lastReadingUtc() const;

  private:
    struct State;
    std::shared_ptr<State> state_;
};

}  // namespace kalorvis
