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

struct LiveWatch::State {
    Limits limits;
    int silentMinutes = 5;
    Sink sink;

    std::optional<std::int64_t> lastReadingUtc;
    std::optional<std::int32_t> lastTenths;
    std::int64_t latestUtc = 0;  // the latest time given, for changes that come without one

    OutsideRun aboveRun, belowRun;
    std::optional<AlarmEvent> excursion;  // the last event of the excursion that lasts
    std::int64_t nextReminderUtc = 0;

    bool cyclicOn = false;
    std::int64_t cyclicSinceUtc = 0;
    std::optional<AlarmEvent> silence;  // the silence that lasts

    void emit(const AlarmEvent& event) {
        if (sink) sink(event);
    }

    bool outside(bool above, std::int32_t tenths) const {
        const auto& limit = above ? limits.upperTenths : limits.lowerTenths;
        return limit && (above ? tenths > *limit : tenths < *limit);
    }

    // Back inside by the hysteresis, or the limit is gone.
    bool backInside(bool above, std::int32_t tenths) const {
        const auto& limit = above ? limits.upperTenths : limits.lowerTenths;
        if (!limit) return true;
        return above ? tenths <= *limit - limits.hysteresisTenths
                     : tenths >= *limit + limits.hysteresisTenths;
    }

    void follow(OutsideRun& run, bool above, std::int32_t tenths, std::int64_t now) {
        if (!outside(above, tenths)) {
            run = {};
            return;
        }
        if (!run.sinceUtc) {
            run.sinceUtc = now;
            run.extremeTenths = tenths;
        }
        run.extremeTenths =
            above ? std::max(run.extremeTenths, tenths) : std::min(run.extremeTenths, tenths);
    }

    void endExcursion(std::optional<std::int32_t> tenths, std::int64_t now) {
        AlarmEvent end = *excursion;
        end.kind = AlarmEvent::Kind::End;
        end.tenths = tenths;
        end.atUtc = now;
        excursion.reset();
        emit(end);
    }

    void startIfLongEnough(OutsideRun& run, bool above, std::int32_t tenths, std::int64_t now) {
        if (excursion || !run.sinceUtc) return;
        if (now - *run.sinceUtc < limits.delayMinutes * kSecondsPerMinute) return;
        AlarmEvent start;
        start.kind = AlarmEvent::Kind::Start;
        start.above = above;
        start.tenths = tenths;
        start.limitTenths = above ? limits.upperTenths : limits.lowerTenths;
        start.extremeTenths = run.extremeTenths;
        start.sinceUtc = *run.sinceUtc;
        start.atUtc = now;
        excursion = start;
        nextReminderUtc = now + kReminderEverySeconds;
        run = {};
        emit(start);
    }

    void remind(std::int64_t now) {
        if (!excursion || now < nextReminderUtc) return;
        // One reminder however late the call: never a burst.
        while (nextReminderUtc <= now) nextReminderUtc += kReminderEverySeconds;
        excursion->kind = AlarmEvent::Kind::Reminder;
        excursion->tenths = lastTenths;
        excursion->atUtc = now;
        emit(*excursion);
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
    s.aboveRun = {};
    s.belowRun = {};
    if (s.lastTenths && s.lastReadingUtc) {
        s.follow(s.aboveRun, true, *s.lastTenths, *s.lastReadingUtc);
        s.follow(s.belowRun, false, *s.lastTenths, *s.lastReadingUtc);
    }
    if (s.excursion) {
        // An excursion lasts by the new limit; without one, or back inside
        // it, the excursion ends now.
        const bool above = s.excursion->above;
        s.excursion->limitTenths = above ? limits.upperTenths : limits.lowerTenths;
        if (!s.lastTenths || s.backInside(above, *s.lastTenths))
            s.endExcursion(s.lastTenths, s.latestUtc);
    }
}

void LiveWatch::reading(std::int32_t tenths, std::int64_t nowUtc) {
    State& s = *state_;
    s.seen(nowUtc);
    s.endSilence(tenths, nowUtc);
    s.lastReadingUtc = nowUtc;
    s.lastTenths = tenths;

    if (s.excursion) {
        if (s.backInside(s.excursion->above, tenths)) {
            s.endExcursion(tenths, nowUtc);
        } else {
            auto& extreme = *s.excursion->extremeTenths;
            extreme = s.excursion->above ? std::max(extreme, tenths) : std::min(extreme, tenths);
        }
    }
    s.follow(s.aboveRun, true, tenths, nowUtc);
    s.follow(s.belowRun, false, tenths, nowUtc);
    s.startIfLongEnough(s.aboveRun, true, tenths, nowUtc);
    s.startIfLongEnough(s.belowRun, false, tenths, nowUtc);
    s.remind(nowUtc);
}

void LiveWatch::cyclic(bool on, std::int64_t nowUtc) {
    State& s = *state_;
    s.seen(nowUtc);
    if (on && !s.cyclicOn) s.cyclicSinceUtc = nowUtc;
    // Switched off, nobody waits for readings: the silence is over.
    if (!on) s.endSilence(std::nullopt, nowUtc);
    s.cyclicOn = on;
}

void LiveWatch::tick(std::int64_t nowUtc) {
    State& s = *state_;
    s.seen(nowUtc);
    s.remind(nowUtc);
    s.checkSilence(nowUtc);
}

bool LiveWatch::inAlarm() const {
    return state_->excursion || state_->silence;
}

std::optional<AlarmEvent> LiveWatch::current() const {
    if (state_->excursion) {
        AlarmEvent now = *state_->excursion;
        now.tenths = state_->lastTenths;
        return now;
    }
    return state_->silence;
}

}  // namespace kalorvis
