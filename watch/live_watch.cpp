#include "watch/live_watch.h"

#include <algorithm>

namespace kalorvis {

namespace {
constexpr std::int64_t kSecondsPerMinute = 60;
constexpr std::int64_t kReminderEverySeconds = 30 * kSecondsPerMinute;
}  // namespace

// One side of the limits: the run of readings strictly outside it that is
// going on, not yet (or no longer) an excursion.
struct OutsideRun {
    std::optional<std::int64_t> sinceUtc;  // the first reading of the run
    std::int32_t extremeTenths = 0;
};

// One limit, watched on its own: the run going on outside it and the
// excursion past it that lasts. An excursion on one side never holds back
// or hides one on the other.
struct WatchedSide {
    bool above = true;
    OutsideRun run;
    std::optional<AlarmEvent> excursion;  // the last event of the excursion that lasts
    std::int64_t nextReminderUtc = 0;
    std::uint64_t startedAs = 0;  // the order of its start among all starts
};

struct LiveWatch::State {
    Limits limits;
    int silentMinutes = 5;
    Sink sink;

    std::optional<std::int64_t> lastReadingUtc;
    std::optional<std::int32_t> lastTenths;
    std::int64_t latestUtc = 0;  // the latest time given, for changes that come without one

    WatchedSide upper{true, {}, {}, 0, 0};
    WatchedSide lower{false, {}, {}, 0, 0};
    std::uint64_t starts = 0;

    bool cyclicOn = false;
    std::int64_t cyclicSinceUtc = 0;
    std::optional<AlarmEvent> silence;  // the silence that lasts

    void emit(const AlarmEvent& event) {
        if (sink) sink(event);
    }

    const std::optional<std::int32_t>& limitOf(bool above) const {
        return above ? limits.upperTenths : limits.lowerTenths;
    }

    bool outside(bool above, std::int32_t tenths) const {
        const auto& limit = limitOf(above);
        return limit && (above ? tenths > *limit : tenths < *limit);
    }

    // Back inside by the hysteresis, or the limit is gone.
    bool backInside(bool above, std::int32_t tenths) const {
        const auto& limit = limitOf(above);
        if (!limit) return true;
        return above ? tenths <= *limit - limits.hysteresisTenths
                     : tenths >= *limit + limits.hysteresisTenths;
    }

    void follow(WatchedSide& side, std::int32_t tenths, std::int64_t now) {
        OutsideRun& run = side.run;
        if (!outside(side.above, tenths)) {
            run = {};
            return;
        }
        if (!run.sinceUtc) {
            run.sinceUtc = now;
            run.extremeTenths = tenths;
        }
        run.extremeTenths =
            side.above ? std::max(run.extremeTenths, tenths) : std::min(run.extremeTenths, tenths);
    }

    void endExcursion(WatchedSide& side, std::optional<std::int32_t> tenths, std::int64_t now) {
        AlarmEvent end = *side.excursion;
        end.kind = AlarmEvent::Kind::End;
        end.tenths = tenths;
        end.atUtc = now;
        side.excursion.reset();
        emit(end);
    }

    // A reading during the excursion: its end, or its new extreme.
    void carryOn(WatchedSide& side, std::int32_t tenths, std::int64_t now) {
        if (!side.excursion) return;
        if (backInside(side.above, tenths)) {
            endExcursion(side, tenths, now);
            return;
        }
        auto& extreme = *side.excursion->extremeTenths;
        extreme = side.above ? std::max(extreme, tenths) : std::min(extreme, tenths);
    }

    void startIfLongEnough(WatchedSide& side, std::int32_t tenths, std::int64_t now) {
        OutsideRun& run = side.run;
        if (side.excursion || !run.sinceUtc) return;
        if (now - *run.sinceUtc < limits.delayMinutes * kSecondsPerMinute) return;
        AlarmEvent start;
        start.kind = AlarmEvent::Kind::Start;
        start.above = side.above;
        start.tenths = tenths;
        start.limitTenths = limitOf(side.above);
        start.extremeTenths = run.extremeTenths;
        start.sinceUtc = *run.sinceUtc;
        start.atUtc = now;
        side.excursion = start;
        side.nextReminderUtc = now + kReminderEverySeconds;
        side.startedAs = ++starts;
        run = {};
        emit(start);
    }

    void remind(WatchedSide& side, std::int64_t now) {
        if (!side.excursion || now < side.nextReminderUtc) return;
        // One reminder however late the call: never a burst.
        while (side.nextReminderUtc <= now) side.nextReminderUtc += kReminderEverySeconds;
        side.excursion->kind = AlarmEvent::Kind::Reminder;
        side.excursion->tenths = lastTenths;
        side.excursion->atUtc = now;
        emit(*side.excursion);
    }

    // The limit of a lasting excursion changed or went away.
    void limitChanged(WatchedSide& side) {
        if (!side.excursion) return;
        side.excursion->limitTenths = limitOf(side.above);
        if (!lastTenths || backInside(side.above, *lastTenths))
            endExcursion(side, lastTenths, latestUtc);
    }

    void checkSilence(std::int64_t now) {
        if (!cyclicOn || silence) return;
        std::int64_t quietSince = cyclicSinceUtc;
        if (lastReadingUtc) quietSince = std::max(quietSince, *lastReadingUtc);
        if (now - quietSince < silentMinutes * kSecondsPerMinute) return;
        AlarmEvent silent;
        silent.kind = AlarmEvent::Kind::Silent;
        silent.sinceUtc = quietSince;
        silent.atUtc = now;
        silence = silent;
        emit(silent);
    }

    // Nobody waits for readings any more: the silence is no longer watched,
    // which says nothing of the recorder.
    void stopSilence(std::int64_t now) {
        if (!silence) return;
        AlarmEvent off = *silence;
        off.kind = AlarmEvent::Kind::WatchOff;
        off.ofSilence = true;
        off.atUtc = now;
        silence.reset();
        emit(off);
    }

    void stopExcursion(WatchedSide& side, std::int64_t now) {
        if (!side.excursion) return;
        AlarmEvent off = *side.excursion;
        off.kind = AlarmEvent::Kind::WatchOff;
        off.tenths = lastTenths;
        off.atUtc = now;
        side.excursion.reset();
        side.run = {};
        emit(off);
    }

    void endSilence(std::optional<std::int32_t> tenths, std::int64_t now) {
        if (!silence) return;
        AlarmEvent end = *silence;
        end.kind = AlarmEvent::Kind::SilentEnd;
        end.tenths = tenths;
        end.atUtc = now;
        silence.reset();
        emit(end);
    }

    void seen(std::int64_t now) { latestUtc = std::max(latestUtc, now); }
};

LiveWatch::LiveWatch(Limits limits, int silentMinutes, Sink sink)
    : state_(std::make_shared<State>()) {
    state_->limits = limits;
    state_->silentMinutes = silentMinutes;
    state_->sink = std::move(sink);
}

void LiveWatch::setLimits(Limits limits, int silentMinutes) {
    State& s = *state_;
    s.limits = limits;
    s.silentMinutes = silentMinutes;
    // Runs not yet long enough start again from the last reading, judged by
    // the new limits: the readings before it were judged by the old ones.
    for (WatchedSide* side : {&s.upper, &s.lower}) {
        side->run = {};
        if (s.lastTenths && s.lastReadingUtc) s.follow(*side, *s.lastTenths, *s.lastReadingUtc);
    }
    // An excursion lasts by its new limit; without one, or back inside it,
    // the excursion ends now.
    s.limitChanged(s.upper);
    s.limitChanged(s.lower);
}

void LiveWatch::reading(std::int32_t tenths, std::int64_t nowUtc) {
    State& s = *state_;
    s.seen(nowUtc);
    s.endSilence(tenths, nowUtc);
    s.lastReadingUtc = nowUtc;
    s.lastTenths = tenths;

    s.carryOn(s.upper, tenths, nowUtc);
    s.carryOn(s.lower, tenths, nowUtc);
    s.follow(s.upper, tenths, nowUtc);
    s.follow(s.lower, tenths, nowUtc);
    s.startIfLongEnough(s.upper, tenths, nowUtc);
    s.startIfLongEnough(s.lower, tenths, nowUtc);
    s.remind(s.upper, nowUtc);
    s.remind(s.lower, nowUtc);
}

void LiveWatch::cyclic(bool on, std::int64_t nowUtc) {
    State& s = *state_;
    s.seen(nowUtc);
    if (on && !s.cyclicOn) s.cyclicSinceUtc = nowUtc;
    // Switched off, nobody waits for readings: the silence stops being
    // watched, a gap in the watch and not a reading that came back.
    if (!on) s.stopSilence(nowUtc);
    s.cyclicOn = on;
}

void LiveWatch::tick(std::int64_t nowUtc) {
    State& s = *state_;
    s.seen(nowUtc);
    s.remind(s.upper, nowUtc);
    s.remind(s.lower, nowUtc);
    s.checkSilence(nowUtc);
}

void LiveWatch::stop(std::int64_t nowUtc) {
    State& s = *state_;
    s.seen(nowUtc);
    // In the order they began, the silence last, as lasting() lists them.
    for (const AlarmEvent& event : lasting()) {
        if (event.kind == AlarmEvent::Kind::Silent) {
            s.stopSilence(nowUtc);
        } else {
            s.stopExcursion(event.above ? s.upper : s.lower, nowUtc);
        }
    }
    s.cyclicOn = false;
}

bool LiveWatch::inAlarm() const {
    return state_->upper.excursion || state_->lower.excursion || state_->silence;
}

std::optional<AlarmEvent> LiveWatch::current() const {
    const State& s = *state_;
    // Of two lasting excursions, the one that began last.
    const WatchedSide* side = nullptr;
    for (const WatchedSide* candidate : {&s.upper, &s.lower}) {
        if (candidate->excursion && (!side || candidate->startedAs > side->startedAs))
            side = candidate;
    }
    if (side) {
        AlarmEvent now = *side->excursion;
        now.tenths = s.lastTenths;
        return now;
    }
    return s.silence;
}

std::optional<std::int64_t> LiveWatch::lastReadingUtc() const {
    return state_->lastReadingUtc;
}

std::vector<AlarmEvent> LiveWatch::lasting() const {
    const State& s = *state_;
    std::vector<const WatchedSide*> sides;
    for (const WatchedSide* side : {&s.upper, &s.lower})
        if (side->excursion) sides.push_back(side);
    std::sort(sides.begin(), sides.end(), [](const WatchedSide* a, const WatchedSide* b) {
        return a->startedAs < b->startedAs;
    });
    std::vector<AlarmEvent> events;
    for (const WatchedSide* side : sides) {
        AlarmEvent now = *side->excursion;
        now.tenths = s.lastTenths;
        events.push_back(now);
    }
    if (s.silence) events.push_back(*s.silence);
    return events;
}

}  // namespace kalorvis
