/*
 * Plays scripted sequences of readings, ticks and switches into LiveWatch, at times given in plain
 * seconds, and compares the events it reports as lines of text. Small builders make the steps;
 * play runs them through a fresh watch, whose callback turns each event into a line with describe.
 * The table tests hold the expected lines written out, while the random test takes them from
 * ReferenceWatch, a slower second form of the same rules. ReferenceWatch words its lines by
 * itself, so a change to the text in describe has to be made there and in the tables too.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "watch/live_watch.h"

namespace kalorvis {
namespace {

Limits limits(std::optional<std::int32_t> lower, std::optional<std::int32_t> upper, int delay,
              std::int32_t hysteresis = 5) {
    Limits l;
    l.lowerTenths = lower;
    l.upperTenths = upper;
    l.delayMinutes = delay;
    l.hysteresisTenths = hysteresis;
    return l;
}

// One thing that happens to the watch, at a time in seconds.
struct Step {
    // The op decides which other fields count: play uses tenths for Read alone and newLimits for
    // SetLimits alone.
    enum Op { Read, Tick, CyclicOn, CyclicOff, SetLimits, Stop } op;
    std::int64_t at = 0;
    std::int32_t tenths = 0;
    Limits newLimits{};
};
Step read(std::int64_t at, std::int32_t tenths) {
    return {Step::Read, at, tenths, {}};
}
Step tick(std::int64_t at) {
    return {Step::Tick, at, 0, {}};
}
Step on(std::int64_t at) {
    return {Step::CyclicOn, at, 0, {}};
}
Step off(std::int64_t at) {
    return {Step::CyclicOff, at, 0, {}};
}
Step stop(std::int64_t at) {
    return {Step::Stop, at, 0, {}};
}
// A change of limits has no time of its own, and play does not pass the 0 on. An event it causes
// carries the time of an earlier step instead: after tick(100), removing the upper limit gives an
// end at 100.
Step change(Limits l) {
    return {Step::SetLimits, 0, 0, l};
}

// Readings every `every` seconds from `from`, the values in turn.
std::vector<Step> readings(std::int64_t from, std::int64_t every,
                           std::vector<std::int32_t> values) {
    std::vector<Step> steps;
    for (std::size_t i = 0; i < values.size(); ++i)
        steps.push_back(read(from + every * static_cast<std::int64_t>(i), values[i]));
    return steps;
}

// A braced list cannot stand beside a plus sign, which is why the rows spell out
// std::vector<Step>{...} when they join steps. The times are not sorted or shifted, so the right
// side has to go on from where the left one stopped.
std::vector<Step> operator+(std::vector<Step> a, const std::vector<Step>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// "start^ 81 @600 since 0 limit 80 extreme 85": what the event says.
std::string describe(const AlarmEvent& e) {
    // Indexed by the value of the event's kind, so the names must stay in the order of
    // AlarmEvent::Kind.
    static const char* names[] = {"start", "reminder", "end", "silent", "silent-end", "watch-off"};
    std::string text = names[static_cast<int>(e.kind)];
    // A silence has no side, so it gets no arrow. A watch-off can close either sort of alarm and
    // ofSilence tells them apart: "watch-off^ 90 @700" for an excursion, "watch-off @700" for a
    // silence.
    const bool silence =
        e.kind == AlarmEvent::Kind::Silent || e.kind == AlarmEvent::Kind::SilentEnd || e.ofSilence;
    if (!silence) text += e.above ? "^" : "v";
    // Optional fields are left out when empty, so a field that is wrongly set or missing also
    // makes the line differ. An end caused by removing the limit, for one, has no "limit" part.
    if (e.tenths) text += " " + std::to_string(*e.tenths);
    text += " @" + std::to_string(e.atUtc) + " since " + std::to_string(e.sinceUtc);
    if (e.limitTenths) text += " limit " + std::to_string(*e.limitTenths);
    if (e.extremeTenths) text += " extreme " + std::to_string(*e.extremeTenths);
    return text;
}

std::vector<std::string> play(const Limits& l, int silentMinutes, const std::vector<Step>& steps) {
    std::vector<std::string> events;
    // The callback writes into events by reference, so events is declared before the watch and
    // outlives it.
    LiveWatch watch(l, silentMinutes, [&](const AlarmEvent& e) { events.push_back(describe(e)); });
    for (const Step& s : steps) {
        switch (s.op) {
            case Step::Read:
                watch.reading(s.tenths, s.at);
                break;
            case Step::Tick:
                watch.tick(s.at);
                break;
            case Step::CyclicOn:
                watch.cyclic(true, s.at);
                break;
            case Step::CyclicOff:
                watch.cyclic(false, s.at);
                break;
            case Step::SetLimits:
                // The silence time is handed over again unchanged, so the limits are the only
                // thing this step alters.
                watch.setLimits(s.newLimits, silentMinutes);
                break;
            case Step::Stop:
                watch.stop(s.at);
                break;
        }
    }
    return events;
}

TEST(LiveWatch, ReadingSequences) {
    struct Row {
        const char* what;
        Limits limits;
        std::vector<Step> steps;
        std::vector<std::string> events;
    };
    // With a ten minute delay an excursion starts at the first reading 600 s or more after the run
    // outside began. Readings a minute apart from 0 therefore need eleven in a row, the eleventh
    // being at 600.
    const Limits fridge = limits(20, 80, 10);
    // The "since" times show where a wait began. In the row with a reading of 80 at 300, the run
    // outside begins anew at 360 and the start comes at 960. Where the limits change after the
    // reading at 240, the wait counts from that reading, not from 0, and the start comes at 840.
    const Row rows[] = {
        {"inside, and exactly at the limits",
         fridge,
         readings(0, 60, {50, 80, 20, 80, 20, 80, 20, 80, 20, 80, 20, 80}),
         {}},
        {"above for the delay: starts at ten minutes",
         fridge,
         readings(0, 60, {81, 82, 85, 84, 83, 83, 83, 83, 83, 83, 83}),
         {"start^ 83 @600 since 0 limit 80 extreme 85"}},
        {"nine minutes above is not enough",
         fridge,
         readings(0, 60, {81, 81, 81, 81, 81, 81, 81, 81, 81, 81, 50}),
         {}},
        {"delay 0: at the first reading above",
         limits(20, 80, 0),
         readings(0, 4, {50, 81}),
         {"start^ 81 @4 since 4 limit 80 extreme 81"}},
        {"a reading at the limit starts the wait again",
         fridge,
         readings(0, 60, {81, 81, 81, 81, 81, 80, 81, 81, 81, 81, 81, 81, 81, 81, 81, 81, 81}),
         {"start^ 81 @960 since 360 limit 80 extreme 81"}},
        {"ends only back inside by the hysteresis",
         limits(20, 80, 0),
         readings(0, 60, {90, 80, 76, 79, 75, 74}),
         {"start^ 90 @0 since 0 limit 80 extreme 90", "end^ 75 @240 since 0 limit 80 extreme 90"}},
        {"below the lower limit",
         limits(20, 80, 0, 10),
         readings(0, 60, {19, 15, 25, 29, 30}),
         {"startv 19 @0 since 0 limit 20 extreme 19", "endv 30 @240 since 0 limit 20 extreme 15"}},
        {"flicker around the limit once started: one excursion",
         limits(20, 80, 0),
         readings(0, 60, {81, 79, 81, 80, 81, 78, 81, 79, 81, 76, 81, 75}),
         {"start^ 81 @0 since 0 limit 80 extreme 81", "end^ 75 @660 since 0 limit 80 extreme 81"}},
        {"flicker around the limit before the delay: nothing",
         fridge,
         readings(0, 240, {81, 80, 81, 80, 81, 80, 81, 80, 81, 80}),
         {}},
        {"a reminder every thirty minutes, one however late",
         limits(20, 80, 0),
         readings(0, 60, {90}) +
             std::vector<Step>{tick(1799), tick(1800), tick(1804), read(2000, 95), tick(3599),
                               tick(3600), tick(9000), tick(9100)} +
             readings(9200, 60, {70}),
         {"start^ 90 @0 since 0 limit 80 extreme 90",
          "reminder^ 90 @1800 since 0 limit 80 extreme 90",
          "reminder^ 95 @3600 since 0 limit 80 extreme 95",
          "reminder^ 95 @9000 since 0 limit 80 extreme 95",
          "end^ 70 @9200 since 0 limit 80 extreme 95"}},
        {"silence with cyclic reading on, once, ended by a reading",
         fridge,
         std::vector<Step>{on(0), read(1, 50), tick(300), tick(301), tick(1000), read(1001, 50)},
         {"silent @301 since 1", "silent-end 50 @1001 since 1"}},
        {"no silence while cyclic reading is off",
         fridge,
         std::vector<Step>{read(0, 50), tick(400), tick(4000), on(5000), tick(5299), tick(5300)},
         {"silent @5300 since 5000"}},
        {"cyclic switched off during a silence stops watching it: a gap, no all-clear",
         fridge,
         std::vector<Step>{on(0), tick(300), off(400), tick(1000), tick(5000)},
         {"silent @300 since 0", "watch-off @400 since 0"}},
        {"a reading after cyclic was switched off ends no silence",
         fridge,
         std::vector<Step>{on(0), tick(300), off(400), read(500, 50), tick(5000)},
         {"silent @300 since 0", "watch-off @400 since 0"}},
        {"the watch stopped during an excursion and a silence: each a watch-off",
         limits(20, 80, 0),
         std::vector<Step>{on(0), read(0, 90), tick(300), stop(700), read(800, 50), tick(5000)},
         {"start^ 90 @0 since 0 limit 80 extreme 90", "silent @300 since 0",
          "watch-off^ 90 @700 since 0 limit 80 extreme 90", "watch-off @700 since 0"}},
        {"the watch stopped with nothing lasting says nothing",
         fridge,
         std::vector<Step>{on(0), read(10, 50), stop(100), tick(5000)},
         {}},
        {"raised upper limit ends the excursion",
         limits(20, 80, 0),
         readings(0, 60, {90}) + std::vector<Step>{change(limits(20, 100, 0))} +
             readings(120, 60, {106}),
         {"start^ 90 @0 since 0 limit 80 extreme 90", "end^ 90 @0 since 0 limit 100 extreme 90",
          "start^ 106 @120 since 120 limit 100 extreme 106"}},
        {"lowered upper limit: the excursion goes on by it",
         limits(20, 80, 0),
         readings(0, 60, {90}) + std::vector<Step>{change(limits(20, 70, 0))} +
             readings(120, 60, {68, 65}),
         {"start^ 90 @0 since 0 limit 80 extreme 90", "end^ 65 @180 since 0 limit 70 extreme 90"}},
        {"upper limit removed ends it",
         limits(20, 80, 0),
         readings(0, 60, {90}) + std::vector<Step>{tick(100), change(limits(20, std::nullopt, 0))} +
             readings(200, 60, {300}),
         {"start^ 90 @0 since 0 limit 80 extreme 90", "end^ 90 @100 since 0 extreme 90"}},
        {"limits changed during the wait: the wait starts from the last reading",
         fridge,
         readings(0, 60, {81, 81, 81, 81, 81}) + std::vector<Step>{change(limits(20, 75, 10))} +
             readings(300, 60, {81, 81, 81, 81, 81, 81, 81, 81, 81, 81, 81}),
         {"start^ 81 @840 since 240 limit 75 extreme 81"}},
    };
    // The 5 is the silence time in minutes, which gives the 300 s seen in the rows: after a
    // reading at 1, tick(300) is one second early and tick(301) reports. A failed row does not
    // stop the others, and its description is printed with it.
    for (const Row& row : rows) EXPECT_EQ(play(row.limits, 5, row.steps), row.events) << row.what;
}

TEST(LiveWatch, CurrentTellsWhatLasts) {
    // No callback is given here: the state is asked for through inAlarm and current alone.
    LiveWatch watch(limits(20, 80, 0), 5, nullptr);
    EXPECT_FALSE(watch.inAlarm());
    EXPECT_FALSE(watch.current());
    watch.reading(90, 0);
    watch.reading(85, 60);
    ASSERT_TRUE(watch.inAlarm());
    ASSERT_TRUE(watch.current());
    // The current event follows the latest reading, 85, while its extreme stays at the highest
    // one, 90.
    EXPECT_EQ(watch.current()->tenths, 85);
    EXPECT_EQ(watch.current()->extremeTenths, 90);
    watch.reading(50, 120);
    EXPECT_FALSE(watch.inAlarm());
    watch.cyclic(true, 200);
    // Exactly 300 s after cyclic reading was switched on at 200, so the five minutes of silence
    // are just reached. A silence counts as an alarm like an excursion does.
    watch.tick(500);
    ASSERT_TRUE(watch.inAlarm());
    EXPECT_EQ(watch.current()->kind, AlarmEvent::Kind::Silent);
}

// Each limit is watched on its own: an excursion on one side never holds
// back or hides one on the other, even with a hysteresis wider than the band
// (lower 2, upper 8, hysteresis 10 °C: the settings refuse it today, a file
// of an earlier version may hold it). Delay 0: a reading outside starts one.
TEST(LiveWatch, EachLimitIsWatchedOnItsOwn) {
    struct Row {
        const char* name;
        std::vector<std::int32_t> values;  // one reading a minute from 0
        std::vector<std::string> events;
    };
    // A hysteresis of 100 moves the ends far past the opposite limit: above 80 ends only at -20 or
    // lower, below 20 only at 120 or higher. So 119 and -10 start a second excursion while the
    // first one lasts, and 125 does end the lower one.
    const Limits wide = limits(20, 80, 0, 100);
    const std::vector<Row> rows = {
        {"below, then up to 11,9 °C",
         {10, 50, 119},
         {"start^ 119 @120 since 120 limit 80 extreme 119",
          "startv 10 @0 since 0 limit 20 extreme 10"}},
        {"above, then down to -1 °C",
         {90, 50, -10},
         {"start^ 90 @0 since 0 limit 80 extreme 90",
          "startv -10 @120 since 120 limit 20 extreme -10"}},
        {"below ends by its own hysteresis, above lasts",
         {10, 119, 125},
         {"startv 10 @0 since 0 limit 20 extreme 10",
          "start^ 119 @60 since 60 limit 80 extreme 119",
          "endv 125 @120 since 0 limit 20 extreme 10"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<std::string> events;
        LiveWatch watch(wide, 5, [&](const AlarmEvent& e) { events.push_back(describe(e)); });
        for (std::size_t i = 0; i < row.values.size(); ++i)
            watch.reading(row.values[i], 60 * static_cast<std::int64_t>(i));
        std::vector<std::string> expected = row.events;
        // Order within one reading is the watch's own: compare as sets of
        // lines, each one once.
        std::sort(events.begin(), events.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(events, expected);
        // In each row at least one excursion is still open after the last reading.
        EXPECT_TRUE(watch.inAlarm());
    }
}

// With both excursions lasting, the one shown is the one that began last.
TEST(LiveWatch, TheLatestOfTwoExcursionsIsTheOneShown) {
    LiveWatch watch(limits(20, 80, 0, 100), 5, nullptr);
    watch.reading(10, 0);
    // 119 is one tenth short of the 120 that would end the lower excursion, so from here both
    // last.
    watch.reading(119, 60);
    ASSERT_TRUE(watch.current());
    EXPECT_TRUE(watch.current()->above);
    // Below the lower limit again, yet above the -20 that would end the upper excursion. The
    // choice goes by when an excursion began, not by the side of the newest reading.
    watch.reading(-5, 120);
    ASSERT_TRUE(watch.current());
    EXPECT_TRUE(watch.current()->above) << "the lower one began first and still lasts";
}

// The rule written from scratch: at each reading, the run of readings
// strictly outside that ends at it is looked for by going back through
// every reading so far.
class ReferenceWatch {
  public:
    // There is no cyclic switch and no change of limits here: the silence watch counts as on from
    // time 0 and the limits stay fixed, so only Read and Tick steps can be compared.
    ReferenceWatch(Limits l, int silentMinutes) : limits_(l), silentSeconds_(silentMinutes * 60) {}

    void reading(std::int32_t tenths, std::int64_t at) {
        // The order of the blocks in this method is part of the comparison: the end of a silence,
        // then the end of an excursion, a start and a reminder, as the event lists are compared
        // line by line.
        if (silent_) {
            events.push_back("silent-end " + std::to_string(tenths) + " @" + std::to_string(at) +
                             " since " + std::to_string(silentSince_));
            silent_ = false;
        }
        history_.push_back({at, tenths});
        if (active_) {
            // The limit is present whenever active_ is set, because an excursion starts only on a
            // side that has one and the limits do not change afterwards.
            const std::int32_t limit = *(above_ ? limits_.upperTenths : limits_.lowerTenths);
            // With an upper limit of 80 and a hysteresis of 5, a reading of 75 ends the excursion
            // and 76 does not.
            const bool back = above_ ? tenths <= limit - limits_.hysteresisTenths
                                     : tenths >= limit + limits_.hysteresisTenths;
            if (back) {
                active_ = false;
                event("end", tenths, at);
            } else {
                extreme_ = above_ ? std::max(extreme_, tenths) : std::min(extreme_, tenths);
            }
        }
        for (const bool above : {true, false}) {
            // One excursion at a time is enough for the limits used here: with 20 and 80 and a
            // hysteresis of 10 at most, an upper one has ended at 70, long before a lower one can
            // begin. The end is handled above, so one reading can close one side and open the
            // other.
            if (active_) break;
            const auto limit = above ? limits_.upperTenths : limits_.lowerTenths;
            if (!limit) continue;
            auto outside = [&](std::int32_t t) { return above ? t > *limit : t < *limit; };
            // Walks back from the newest reading to the first of the unbroken run outside. For 81,
            // 80, 81, 81 it stops at index 2; if the newest reading is inside, it does not move
            // and this side is skipped.
            std::size_t first = history_.size();
            while (first > 0 && outside(history_[first - 1].second)) --first;
            if (first == history_.size()) continue;
            if (at - history_[first].first < limits_.delayMinutes * 60) continue;
            active_ = true;
            above_ = above;
            since_ = history_[first].first;
            extreme_ = history_[first].second;
            // The extreme covers the whole run, including the readings taken during the wait.
            for (std::size_t i = first; i < history_.size(); ++i)
                extreme_ = above ? std::max(extreme_, history_[i].second)
                                 : std::min(extreme_, history_[i].second);
            // Reminders count from the moment the start is reported, not from since_: a run from 0
            // reported at 600 is due its first one at 2400.
            nextReminder_ = at + 1800;
            event("start", tenths, at);
        }
        remind(at);
    }

    void tick(std::int64_t at) {
        // Reminders go before the silence check, so a tick that causes both yields them in this
        // order.
        remind(at);
        // With no reading yet, silence counts from 0, the time at which the random test switches
        // cyclic reading on.
        const std::int64_t quiet = history_.empty() ? 0 : history_.back().first;
        if (!silent_ && at - quiet >= silentSeconds_) {
            silent_ = true;
            silentSince_ = quiet;
            events.push_back("silent @" + std::to_string(at) + " since " + std::to_string(quiet));
        }
    }

    std::vector<std::string> events;

  private:
    void remind(std::int64_t at) {
        // A late call gives one reminder, and the loop then skips the marks already passed: with
        // 5400 next, a tick at 9000 reports once and moves the next one to 10800.
        if (!active_ || at < nextReminder_) return;
        while (nextReminder_ <= at) nextReminder_ += 1800;
        event("reminder", history_.back().second, at);
    }

    void event(const char* kind, std::int32_t tenths, std::int64_t at) {
        const auto limit = above_ ? limits_.upperTenths : limits_.lowerTenths;
        events.push_back(std::string(kind) + (above_ ? "^ " : "v ") + std::to_string(tenths) +
                         " @" + std::to_string(at) + " since " + std::to_string(since_) +
                         " limit " + std::to_string(*limit) + " extreme " +
                         std::to_string(extreme_));
    }

    Limits limits_;
    std::int64_t silentSeconds_;
    // Pairs of time and tenths, oldest first; the backward search and the silence check rely on
    // that order.
    std::vector<std::pair<std::int64_t, std::int32_t>> history_;
    bool active_ = false, above_ = true;
    std::int64_t since_ = 0, nextReminder_ = 0;
    std::int32_t extreme_ = 0;
    bool silent_ = false;
    std::int64_t silentSince_ = 0;
};

TEST(LiveWatch, RandomReadingsAgreeWithTheRuleWrittenFromScratch) {
    // The fixed seed repeats the same sequence on each run with the same library, so a failing
    // round can be played again.
    std::mt19937 random(20260309);
    for (int round = 0; round < 300; ++round) {
        std::uniform_int_distribution<int> delay(0, 20), hysteresis(0, 10), silent(1, 10);
        Limits l = limits(20, 80, delay(random), hysteresis(random));
        // A fifth of the rounds has no lower limit and another fifth no upper one, so one side at
        // least is watched in each round.
        if (round % 5 == 1) l.lowerTenths.reset();
        if (round % 5 == 2) l.upperTenths.reset();
        const int silentMinutes = silent(random);
        std::vector<Step> steps = {on(0)};
        std::int64_t at = 0;
        std::uniform_int_distribution<int> pause(1, 400), value(10, 90), kind(0, 3);
        // Long stretches near one limit so that runs grow past the delay.
        std::int32_t centre = 80;
        for (int i = 0; i < 400; ++i) {
            at += pause(random);
            if (i % 50 == 0) centre = (random() % 2) ? 80 : 20;
            // The remainder is made signed before 10 is taken off, giving centre - 10 to centre +
            // 10: 70 to 90 around the upper limit, 10 to 30 around the lower.
            const std::int32_t near = centre + static_cast<std::int32_t>(random() % 21) - 10;
            // About a quarter of the steps are ticks. Of the readings, about a quarter are drawn
            // from the full range of 10 to 90, which breaks the runs and lets excursions change
            // sides.
            steps.push_back(kind(random) == 0 ? tick(at)
                                              : read(at, random() % 4 ? near : value(random)));
        }
        ReferenceWatch reference(l, silentMinutes);
        for (const Step& s : steps) {
            if (s.op == Step::Read) reference.reading(s.tenths, s.at);
            if (s.op == Step::Tick) reference.tick(s.at);
        }
        ASSERT_EQ(play(l, silentMinutes, steps), reference.events) << "round " << round;
    }
}

}  // namespace
}  // namespace kalorvis
