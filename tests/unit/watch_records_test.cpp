// Watch periods and the live watch's share of a period; what a download or
// a file brought that the live watch did not see, raised once.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "archive/analysis.h"
#include "archive/archive.h"
#include "model/wall_time.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/poll_until.h"
#include "tests/support/temp_folder.h"
#include "tests/support/time_zone.h"
#include "watch/alarm_command.h"
#include "watch/live_excursions.h"
#include "watch/log_findings.h"

namespace kalorvis {
namespace {

using namespace testing_support;

// In UTC a local minute is the UTC second / 60: the cases read plainly.
class InUtc : public testing_support::InTimeZone {
  protected:
    // The zone is held by the InTimeZone base, so utcOf below is right only in tests whose fixture
    // derives from this class.
    InUtc() : InTimeZone("UTC") {}
};

// Every time in these tests is built from this one day, so a case needs just an hour and a minute,
// plus offsets in minutes.
WallMinute march9(int hour, int minute) {
    return minutesSinceEpoch(SampleTime{2026, 3, 9, hour, minute});
}
// Multiplying by 60 gives the true UTC second only while local time is UTC. In any other zone the
// minute would first need its offset taken off.
std::int64_t utcOf(WallMinute minute) {
    return minute * 60;  // in UTC
}

// Leaving end empty builds the record of a watch that was killed: endUtc stays unset, and alive is
// then the last moment it is known to have run.
WatchPeriod period(WallMinute from, WallMinute alive, std::optional<WallMinute> end) {
    WatchPeriod p;
    p.startUtc = utcOf(from);
    p.aliveUtc = utcOf(alive);
    if (end) p.endUtc = utcOf(*end);
    return p;
}

using LiveWatchShare = InUtc;

// The share is the union of the periods, clipped to the span, in hundredths of a percent.
// Fractions are cut off, not rounded: 400 of 600 minutes is 66.666 %, so 6666, and 599 of 600 is
// 99.833 %, so 9983. One missed minute therefore can't show as a full 10000.
TEST_F(LiveWatchShare, CountsTheMinutesAWatchCoveredCutDownAsCoverageIs) {
    const WallMinute t = march9(0, 0);
    // The span's last minute is included, hence 599 for 600 minutes. A period's end is not: one
    // from t to t + 300 counts 300 minutes, exactly half.
    const CountedSpan span{t, t + 599};  // 600 minutes
    const struct {
        const char* name;
        std::vector<WatchPeriod> periods;
        // 10000 stands for 100 %. The killed case has no end, so its 120 minutes alive give 120 /
        // 600 = 2000.
        std::int64_t hundredths;
    } cases[] = {
        {"no watch", {}, 0},
        {"the whole span", {period(t - 60, t + 700, t + 700)}, 10000},
        {"half, ended", {period(t, t + 300, t + 300)}, 5000},
        // Killed after two hours: its last sign of life is its end.
        {"killed", {period(t, t + 120, std::nullopt)}, 2000},
        {"overlapping runs counted once",
         {period(t, t + 300, t + 300), period(t + 200, t + 400, t + 400)},
         6666},
        {"before the span", {period(t - 100, t - 10, t - 10)}, 0},
        {"all but one minute", {period(t, t + 599, t + 599)}, 9983},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(liveWatchHundredths(c.periods, span), c.hundredths);
    }
    // A span without minutes has no share at all, which is different from the 0 that a real span
    // without a watch gets.
    EXPECT_FALSE(liveWatchHundredths({}, CountedSpan{}).has_value());
    // The number is hundredths of a percent, so 9200 reads 92,00, with the separator the caller
    // passes in.
    EXPECT_EQ(liveWatchText(9200, ","), "Nadzór na żywo: 92,00 % okresu");
}

TEST_F(LiveWatchShare, AKilledWatchIsAGapInTheArchivesFigure) {
    TempFolder folder("watch-periods");
    Archive archive(folder.path("archive.sqlite3"));
    const WallMinute t = march9(9, 0);
    // A clean run of an hour, then a run killed after 30 minutes alive.
    const std::int64_t first = archive.startWatchPeriod(kFirstRoom, utcOf(t));
    // The last sign of life is 30 minutes before the clean end. Once an end is written it decides
    // the period's length, so this run still counts its full 60 minutes.
    archive.watchAlive(first, utcOf(t + 30));
    archive.endWatchPeriod(first, utcOf(t + 60));
    // This run gets no endWatchPeriod, which is all that a killed program leaves behind in the
    // archive.
    const std::int64_t killed = archive.startWatchPeriod(kFirstRoom, utcOf(t + 120));
    archive.watchAlive(killed, utcOf(t + 150));
    archive.watchAlive(killed, utcOf(t + 140));  // never back in time
    const std::vector<WatchPeriod> periods = archive.watchPeriods();
    ASSERT_EQ(periods.size(), 2u);
    EXPECT_EQ(periods[0].endUtc, utcOf(t + 60));
    EXPECT_FALSE(periods[1].endUtc.has_value());
    // The later call with t + 140 has not moved the time back from t + 150. With no end stored,
    // this value closes the period, so the run counts 30 minutes and everything after it is a gap.
    EXPECT_EQ(periods[1].lastKnownUtc(), utcOf(t + 150));
    // 9:00 to 12:59: 60 + 30 of 240 minutes watched.
    EXPECT_EQ(liveWatchHundredths(periods, CountedSpan{t, t + 239}), 3750);
    // Another room has no watch of its own.
    const RoomId other = *archive.roomFor("Mroźnia", false);
    EXPECT_TRUE(archive.watchPeriods(other).empty());
}

// Ending a watch closes the alarms still open in its own room and touches nothing else. The three
// records cover the choices: one already ended, one open in the same room, one open in another
// room.
TEST_F(LiveWatchShare, AWatchEndingDuringAnAlarmKeepsItOpenUntilThen) {
    TempFolder folder("watch-alarm-end");
    Archive archive(folder.path("archive.sqlite3"));
    const RoomId other = *archive.roomFor("Mroźnia", false);
    AlarmRecord ended;
    ended.startUtc = 1000;
    const std::int64_t endedId = archive.addAlarm(ended);
    archive.endAlarm(endedId, 2000, 95);
    AlarmRecord silence;
    silence.kind = AlarmRecord::Kind::Silence;
    silence.startUtc = 3000;
    archive.addAlarm(silence);
    // Copied from the open silence, so the room alone decides that this alarm must stay open.
    AlarmRecord elsewhere = silence;
    elsewhere.room = other;
    archive.addAlarm(elsewhere);

    // The result is the number of alarms closed: the silence only. The ended alarm keeps 2000 and
    // isn't moved to 5000.
    EXPECT_EQ(archive.endOpenAlarms(kFirstRoom, 5000), 1);
    const std::vector<AlarmRecord> alarms = archive.alarms();
    EXPECT_EQ(alarms[0].endUtc, 2000);
    EXPECT_EQ(alarms[1].endUtc, 5000);
    EXPECT_FALSE(archive.alarms(other)[0].endUtc.has_value());
}

using Findings = InUtc;

// An empty to leaves endUtc unset, meaning that the alarm is still lasting.
AlarmRecord liveAlarm(AlarmRecord::Kind kind, WallMinute from, std::optional<WallMinute> to) {
    AlarmRecord alarm;
    alarm.kind = kind;
    alarm.startUtc = utcOf(from);
    if (to) alarm.endUtc = utcOf(*to);
    return alarm;
}

// The end is the first minute back within the limit, so minutes is plainly end - start. With
// samples ten minutes apart, the last one beyond the limit lies at end - 10. Temperatures are in
// tenths of a degree: limits of 8.0 above and 2.0 below.
Excursion excursion(bool above, WallMinute start, WallMinute end, std::int32_t extreme = 95) {
    Excursion e;
    e.above = above;
    e.start = start;
    e.end = end;
    e.minutes = int(end - start);
    e.extremeTenths = extreme;
    e.limitTenths = above ? 80 : 20;
    e.last = end - 10;
    return e;
}

// The match allows some slack in time, because the live readings and the logged samples don't fall
// on the same minutes. An alarm that ended 2 minutes before the first sample still matches, while
// one ending 60 minutes before the start or beginning 70 minutes after the end does not. The side
// must agree however well the times do.
TEST_F(Findings, ALiveAlarmIsTheSameExcursionWhereTheirTimesMeetOnTheSameSide) {
    const WallMinute t = march9(9, 20);
    const Excursion above = excursion(true, t, t + 30);  // 9:20 to 9:50
    using K = AlarmRecord::Kind;
    const struct {
        const char* name;
        AlarmRecord alarm;
        bool same;
    } cases[] = {
        {"inside", liveAlarm(K::Above, t + 5, t + 25), true},
        {"started after the delay", liveAlarm(K::Above, t + 10, t + 35), true},
        {"still lasting", liveAlarm(K::Above, t + 12, std::nullopt), true},
        {"read a little before the first sample", liveAlarm(K::Above, t - 8, t - 2), true},
        {"the other limit", liveAlarm(K::Below, t + 5, t + 25), false},
        {"a silence", liveAlarm(K::Silence, t + 5, t + 25), false},
        {"an hour before", liveAlarm(K::Above, t - 90, t - 60), false},
        {"an hour after", liveAlarm(K::Above, t + 100, t + 120), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(sameExcursion(c.alarm, above), c.same);
    }
}

// Looking only near the alarm's time finds what holding it against every
// excursion finds: random excursions in time order (above and below, some
// end to end), random alarms (some lasting, some silences).
TEST_F(Findings, TheSearchNearAnAlarmAgreesWithLookingAtEveryExcursion) {
    using K = AlarmRecord::Kind;
    // Each seed makes its own reproducible set of excursions, and a failure prints the seed and
    // the alarm's number so that the case can be run again alone.
    for (std::uint32_t seed = 1; seed <= 200; ++seed) {
        std::mt19937 random(seed);
        // Both bounds are included, so draw(0, 6) can give 0 as well as 6.
        const auto draw = [&](int from, int to) {
            return std::uniform_int_distribution<int>(from, to)(random);
        };
        std::vector<Excursion> found;
        WallMinute at = march9(0, 0);
        // Zero is a possible count, so the search also meets an empty list.
        for (int n = draw(0, 12); n > 0; --n) {
            at += 10 * draw(0, 6);  // 0: this one starts where the last ended
            const WallMinute end = at + 10 * draw(1, 5);
            // Since at only moves forward, the list is in time order and no two excursions
            // overlap, though they may touch. A search that looks only near the alarm's time
            // depends on that order.
            found.push_back(excursion(draw(0, 1) == 1, at, end));
            at = end;
        }
        for (int a = 0; a < 20; ++a) {
            const K kind = std::array{K::Above, K::Below, K::Silence}[draw(0, 2)];
            // The range begins 30 minutes before the earliest possible excursion, so some alarms
            // lie before the whole list.
            const WallMinute from = march9(0, 0) - 30 + draw(0, 600);
            // About one alarm in five has no end. The others last 0 to 90 minutes, so an alarm may
            // be a single moment or reach over several excursions.
            const std::optional<WallMinute> to =
                draw(0, 4) == 0 ? std::nullopt : std::optional<WallMinute>(from + draw(0, 90));
            const AlarmSpan span = alarmSpanOf(liveAlarm(kind, from, to));
            // The plain check against every excursion is the reference answer. It uses the same
            // span and the same sameExcursion rule, so a difference can come only from where the
            // search looks.
            const bool model = std::any_of(found.begin(), found.end(), [&](const Excursion& e) {
                return sameExcursion(span, e);
            });
            // The third argument must not change the answer: both calls are held against the same
            // reference.
            EXPECT_EQ(sameAsAny(span, found, true), model) << "seed " << seed << ", alarm " << a;
            EXPECT_EQ(sameAsAny(span, found, false), model) << "seed " << seed << ", alarm " << a;
        }
    }
}

// An excursion is raised only if it was not known before the merge, not seen by a live alarm and
// not raised earlier, each judged on the same side of the limits. Lost samples are a separate
// finding that needs a download and a hole before its first sample.
TEST_F(Findings, WhatAMergeRaises) {
    const WallMinute t = march9(9, 20);
    const Excursion found = excursion(true, t, t + 30);
    RaisedFinding raisedAbove;
    raisedAbove.kind = RaisedFinding::Kind::FoundAbove;
    raisedAbove.start = t;
    // Same start as raisedAbove, so only the kind tells the two apart: a finding raised for one
    // limit must not silence the other.
    RaisedFinding raisedBelow = raisedAbove;
    raisedBelow.kind = RaisedFinding::Kind::FoundBelow;
    const struct {
        const char* name;
        // In order: the excursions before the merge, those after it, the newest minute held
        // before, and the first minute a download brought. The last one is empty for a file, which
        // may lawfully start anywhere, so a hole before it proves no loss.
        MergeView view;
        std::vector<AlarmRecord> alarms;
        std::vector<RaisedFinding> raised;
        std::size_t count;
    } cases[] = {
        {"new in the log", {{}, {found}, t - 60, t - 60}, {}, {}, 1},
        {"known before the merge (longer now)",
         {{excursion(true, t, t + 10)}, {found}, t + 10, t - 60},
         {},
         {},
         0},
        {"known before on the other side",
         {{excursion(false, t, t + 30)}, {found}, {}, {}},
         {},
         {},
         1},
        {"seen live",
         {{}, {found}, {}, {}},
         {liveAlarm(AlarmRecord::Kind::Above, t + 10, t + 30)},
         {},
         0},
        {"raised before (a restart)", {{}, {found}, {}, {}}, {}, {raisedAbove}, 0},
        {"raised before on the other side", {{}, {found}, {}, {}}, {}, {raisedBelow}, 1},
        {"a download after a hole: lost", {{}, {}, t - 60, t + 30}, {}, {}, 1},
        {"a download right after the newest sample", {{}, {}, t - 60, t - 50}, {}, {}, 0},
        {"a file after a hole: nothing lost", {{}, {}, t - 60, std::nullopt}, {}, {}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(findingsOfMerge(c.view, c.alarms, c.raised).size(), c.count);
    }
    // The newest sample was at t - 60 and the download starts at t + 30. At one sample every ten
    // minutes, those missing run from t - 50 to t + 20, both included. A start at t - 50 would
    // leave no hole, as in the table above.
    const std::vector<LogFinding> lost = findingsOfMerge({{}, {}, t - 60, t + 30}, {}, {});
    ASSERT_EQ(lost.size(), 1u);
    EXPECT_EQ(lost[0].kind, LogFinding::Kind::Lost);
    EXPECT_EQ(lost[0].start, t - 50);  // the first minute missing
    EXPECT_EQ(lost[0].end, t + 20);    // the last
}

// A stand-in alarm command: each run one line of what it was given.
struct StandIn {
    // The line is appended, so each further run adds one to the file. A variable that is empty
    // still keeps its separating space. The command is built from file, which must therefore be
    // declared before it.
    explicit StandIn(const TempFolder& folder)
        : file(folder.path("alarms.txt")),
          command(
              "printf '%s %s %s %s %s %s\\n' \"$KALORVIS_EVENT\" \"$KALORVIS_SINCE\" "
              "\"$KALORVIS_UNTIL\" \"$KALORVIS_TEMPERATURE\" \"$KALORVIS_LIMIT\" "
              "\"$KALORVIS_ROOM\" >> " +
              file),
          runner([](const std::string&) {}, std::chrono::seconds(30),
                 [this](const AlarmCommandOutcome&) { ++ended; }) {}
    // A file that no run has created yet can't be opened and gives an empty list.
    std::vector<std::string> lines() const {
        std::ifstream in(file);
        std::vector<std::string> result;
        for (std::string line; std::getline(in, line);) result.push_back(line);
        return result;
    }
    // The command runs apart from the test, so lines() is to be read only after this has returned
    // true for the expected number of runs.
    bool waitFor(int runs) const {
        return pollUntil([&] { return ended.load() >= runs; }, std::chrono::seconds(60));
    }
    std::string file;
    std::string command;
    // Atomic, so the count can be read here whichever thread the runner reports on.
    std::atomic<int> ended{0};
    // Declared last, so it is built after ended and destroyed before it: its callback writes to
    // that counter through this.
    AlarmCommandRunner runner;
};

// 80 tenths is 8.0 °C.
Limits upperAt8() {
    Limits limits;
    limits.upperTenths = 80;
    limits.delayMinutes = 10;
    return limits;
}

// One download into the room, and what it raised.
std::vector<LogFinding> downloadAndRaise(Archive& archive, const LogTransfer& transfer,
                                         std::int64_t takenAtUtc, StandIn& standIn) {
    // Both values must be read before addDownload. Afterwards the newest source and the newest
    // minute would be those of the download itself, and nothing would look new or lost.
    const std::int64_t before = archive.sourcesSince(0, kFirstRoom).newestId;
    const std::optional<WallMinute> newest = archive.newestMinute();
    archive.addDownload(transfer, rawBytesOf(transfer), downloadedOn(2026, 3, 10, takenAtUtc));
    return raiseMergeFindings(archive, kFirstRoom, before, newest, true, upperAt8(), standIn.runner,
                              standIn.command, "Chłodnia", takenAtUtc);
}

TEST_F(Findings, AnExcursionFoundInADownloadIsRaisedOnceAlsoAfterARestart) {
    TempFolder folder("found-once");
    StandIn standIn(folder);
    const std::string path = folder.path("archive.sqlite3");
    {
        Archive archive(path);
        // The samples at 9:00, 9:10 and 9:20 all lie under the limit. They only give the archive a
        // newest minute for the next download to continue from.
        EXPECT_TRUE(
            downloadAndRaise(archive, transferFrom(3, 9, 9, 0, {50, 60, 70}), 1773100000, standIn)
                .empty());
        // The recorder went above 8 °C from 9:30 to 10:00 while nothing watched.
        const std::vector<LogFinding> raised = downloadAndRaise(
            archive, transferFrom(3, 9, 9, 0, {50, 60, 70, 85, 90, 95, 60}), 1773100100, standIn);
        // The first three samples repeat what is held. 8.5, 9.0 and 9.5 fall at 9:30, 9:40 and
        // 9:50, and the 6.0 at 10:00 ends the excursion.
        ASSERT_EQ(raised.size(), 1u);
        EXPECT_EQ(findingText(raised[0]),
                  "w dzienniku znaleziono przekroczenie powyżej 8 °C od 2026-03-09T09:30 do "
                  "2026-03-09T10:00 (najwyżej 9.5 °C)");
    }
    // Waited for before the file is read, and before the archive is opened again.
    ASSERT_TRUE(standIn.waitFor(1));
    EXPECT_EQ(standIn.lines(),
              std::vector<std::string>{"found 2026-03-09T09:30 2026-03-09T10:00 9.5 8 Chłodnia"});
    {
        // Restarted: the next download brings the same excursion again.
        Archive archive(path);
        // The samples reach 10:10 now, but the excursion from 9:30 was already in the archive
        // before this download, and its finding is stored there too.
        EXPECT_TRUE(downloadAndRaise(archive,
                                     transferFrom(3, 9, 9, 0, {50, 60, 70, 85, 90, 95, 60, 50}),
                                     1773100200, standIn)
                        .empty());
        // The finding outlived the first Archive object, and the second download added no copy of
        // it.
        ASSERT_EQ(archive.raisedFindings().size(), 1u);
        EXPECT_EQ(archive.raisedFindings()[0].start, march9(9, 30));
    }
    EXPECT_EQ(standIn.ended.load(), 1);
}

TEST_F(Findings, AnExcursionTheLiveWatchSawIsNotRaisedAgain) {
    TempFolder folder("found-seen");
    StandIn standIn(folder);
    Archive archive(folder.path("archive.sqlite3"));
    downloadAndRaise(archive, transferFrom(3, 9, 9, 0, {50, 60, 70}), 1773100000, standIn);
    // The alarm runs from 9:41 to 10:02 and the logged excursion from 9:30 to 10:00. Neither end
    // agrees, but they overlap on the same side, and that is enough.
    archive.addAlarm(liveAlarm(AlarmRecord::Kind::Above, march9(9, 41), march9(10, 2)));
    EXPECT_TRUE(downloadAndRaise(archive, transferFrom(3, 9, 9, 0, {50, 60, 70, 85, 90, 95, 60}),
                                 1773100100, standIn)
                    .empty());
    // What the live watch saw is not written down as raised either: the alarm's own record is what
    // keeps it quiet.
    EXPECT_TRUE(archive.raisedFindings().empty());
    EXPECT_EQ(standIn.ended.load(), 0);
}

TEST_F(Findings, SamplesLostBeforeADownloadAreSaidOnce) {
    TempFolder folder("found-lost");
    StandIn standIn(folder);
    Archive archive(folder.path("archive.sqlite3"));
    downloadAndRaise(archive, transferFrom(3, 9, 9, 0, {50, 60, 70}), 1773100000, standIn);
    // The recorder's memory wrapped: its log now begins at 10:30.
    const std::vector<LogFinding> raised =
        downloadAndRaise(archive, transferFrom(3, 9, 10, 30, {50, 55}), 1773100100, standIn);
    // The newest sample held was 9:20 and the log resumes at 10:30, so 9:30 to 10:20 is missing.
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].kind, LogFinding::Kind::Lost);
    EXPECT_EQ(findingText(raised[0]),
              "pomiary utracone od 2026-03-09T09:30 do 2026-03-09T10:20 (pamięć rejestratora "
              "zapełniła się przed pobraniem albo rejestracja zaczęła się od nowa)");
    // A loss has no temperature and no limit. Those two fields are empty, which leaves three
    // spaces before the room's name in the line below.
    ASSERT_TRUE(standIn.waitFor(1));
    EXPECT_EQ(standIn.lines(),
              std::vector<std::string>{"lost 2026-03-09T09:30 2026-03-09T10:20   Chłodnia"});
    // The log starts at 10:30 again, but the archive now reaches 10:40, so this download joins on
    // without a hole and the older one is not reported a second time.
    EXPECT_TRUE(
        downloadAndRaise(archive, transferFrom(3, 9, 10, 30, {50, 55, 60}), 1773100200, standIn)
            .empty());
}

// An alarm that matches a logged excursion is merged into it, and the entry keeps the logged start
// t, not the alarm's t + 10. An unmatched alarm in the period becomes an entry marked liveOnly,
// placed in order of start. Silences and alarms outside the period add nothing.
TEST_F(Findings, ALiveAlarmTheSamplesShowIsOneEntryAndAnyOtherOneOfItsOwn) {
    const WallMinute t = march9(9, 20);
    const Excursion logged = excursion(true, t, t + 30);
    const Period day{march9(0, 0), march9(23, 59)};
    using K = AlarmRecord::Kind;
    const struct {
        const char* name;
        std::vector<AlarmRecord> alarms;
        std::vector<std::pair<WallMinute, bool>> entries;  // start, liveOnly
    } cases[] = {
        {"no alarm", {}, {{t, false}}},
        {"the same excursion seen live", {liveAlarm(K::Above, t + 10, t + 30)}, {{t, false}}},
        {"another one, before it",
         {liveAlarm(K::Above, t - 120, t - 100)},
         {{t - 120, true}, {t, false}}},
        {"the other limit at the same time",
         {liveAlarm(K::Below, t + 10, t + 30)},
         {{t, false}, {t + 10, true}}},
        {"a silence is no excursion", {liveAlarm(K::Silence, t - 120, t - 100)}, {{t, false}}},
        {"outside the period",
         {liveAlarm(K::Above, march9(0, 0) - 300, march9(0, 0) - 200)},
         {{t, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The last argument is the present moment. It has no effect in these cases, as every alarm
        // in the table has an end.
        const std::vector<Excursion> entries = withLiveAlarms({logged}, c.alarms, day, t + 600);
        std::vector<std::pair<WallMinute, bool>> got;
        for (const Excursion& e : entries) got.emplace_back(e.start, e.liveOnly);
        EXPECT_EQ(got, c.entries);
    }
    // A live one keeps the alarm's own figures; one still lasting runs until now.
    AlarmRecord lasting = liveAlarm(K::Above, t + 100, std::nullopt);
    // Set by hand, as liveAlarm leaves both figures alone. With no logged excursion passed in, the
    // entry can take them only from the alarm.
    lasting.extremeTenths = 93;
    lasting.limitTenths = 80;
    const std::vector<Excursion> entries =
        withLiveAlarms({}, std::vector<AlarmRecord>{lasting}, day, t + 130);
    ASSERT_EQ(entries.size(), 1u);
    // With no end of its own the alarm is closed at the present, t + 130. It began at t + 100,
    // which makes 30 minutes so far.
    EXPECT_EQ(entries[0].end, t + 130);
    EXPECT_EQ(entries[0].minutes, 30);
    EXPECT_EQ(entries[0].extremeTenths, 93);
    EXPECT_EQ(entries[0].limitTenths, 80);
}

}  // namespace
}  // namespace kalorvis
