// Telling a watch that still runs from one that was killed, a watch starting
// beside another that runs, and the room's latest reading a watch records.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <optional>
#include <set>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "platform/process_probe.h"
#include "tests/support/temp_folder.h"
#include "tests/support/time_zone.h"
#include "watch/room_watcher_texts.h"
#include "watch/watch_liveness.h"
#include "watch/watch_period_keeper.h"

namespace kalorvis {
namespace {

using testing_support::TempFolder;

// Process ids for the fake probe, not ids of real processes, so a verdict in the tests that use it
// can't depend on what the machine happens to run.
constexpr std::int64_t kRunning = 1111;
constexpr std::int64_t kGone = 2222;

// Stands in for the system's process probe wherever a test passes `&fakeProcesses`. Every id but
// 1111 counts as gone, the 3333 used further down included.
bool fakeProcesses(std::int64_t pid) {
    return pid == kRunning;
}

// A run with no end set, last seen alive at `aliveUtc`. An empty `watcher` makes a run that
// doesn't say which process kept it.
WatchPeriod open(std::int64_t aliveUtc, std::optional<Watcher> watcher) {
    WatchPeriod period;
    period.startUtc = 0;
    period.aliveUtc = aliveUtc;
    period.watcher = watcher;
    return period;
}

// A run must pass every condition at once: no end set, a known watcher, a process that runs and a
// last sign of life within the bound. Most rows start from the first one and spoil or stretch a
// single condition, so a failing row points at the rule that broke.
TEST(WatchRuns, OnlyAnOpenRunOfARunningProcessSeenAliveLately) {
    const Watcher service{Watcher::Kind::Service, kRunning, 60};
    const Watcher hourly{Watcher::Kind::Service, kRunning, 3600};
    const Watcher gone{Watcher::Kind::Service, kGone, 60};
    // Its process runs and it was seen 10 s before the row's moment, so the end alone decides the
    // answer.
    WatchPeriod ended = open(1000, service);
    ended.endUtc = 1000;
    const struct {
        const char* name;
        WatchPeriod period;
        std::int64_t now;
        bool runs;
    } cases[] = {
        {"seen a minute ago", open(1000, service), 1060, true},
        {"at the bound", open(1000, service), 1000 + aliveBoundSeconds(60), true},
        {"past the bound", open(1000, service), 1001 + aliveBoundSeconds(60), false},
        {"reading hourly, seen an hour ago", open(1000, hourly), 1000 + 3700, true},
        {"its process gone", open(1000, gone), 1010, false},
        {"ended cleanly", ended, 1010, false},
        {"kept by a program of format 4", open(1000, std::nullopt), 1010, false},
        {"the clock set back", open(5000, service), 1000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(watchRuns(c.period, c.now, &fakeProcesses), c.runs);
    }
    // Short intervals share a floor: reading every 5 s gives no tighter bound than reading every
    // 60 s.
    EXPECT_EQ(aliveBoundSeconds(5), aliveBoundSeconds(60));
}

// Uses the real probe, so it needs real processes: this one, and a child that has already ended.
TEST(WatchRuns, TheProcessProbeSeesThisProcessAndNotAReapedChild) {
    EXPECT_TRUE(processRuns(ownProcessId()));
    const pid_t child = ::fork();
    // `_exit` leaves the child without running the exit handlers or flushing the stdio buffers it
    // copied from the test program.
    if (child == 0) ::_exit(0);
    int status = 0;
    // Reaping comes before the probe: until it is waited for, an ended child stays a zombie and
    // its id still exists.
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_FALSE(processRuns(child));
    // Neither 0 nor -1 names a single process; to POSIX `kill` they mean a process group and every
    // process it may signal.
    EXPECT_FALSE(processRuns(0));
    EXPECT_FALSE(processRuns(-1));
}

TEST(WatchRuns, TheRunningServiceIsFoundAmongTheRoomsRuns) {
    const Watcher window{Watcher::Kind::Window, kRunning, 30};
    const Watcher service{Watcher::Kind::Service, kRunning, 60};
    const Watcher killed{Watcher::Kind::Service, kGone, 60};
    // Each run fails for a different reason: the first is alive but a window, the second a service
    // whose process is gone.
    EXPECT_FALSE(
        runningServiceWatch({open(1000, window), open(1000, killed)}, 1010, &fakeProcesses));
    // The killed service stands first, so the search has to go past a run of the right kind that
    // no longer runs.
    const auto found =
        runningServiceWatch({open(1000, killed), open(1000, service)}, 1010, &fakeProcesses);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->watcher->pid, kRunning);
}

TEST(WatchRuns, TheRunningWindowIsFoundAmongTheRoomsRuns) {
    const Watcher window{Watcher::Kind::Window, kRunning, 30};
    const Watcher service{Watcher::Kind::Service, kRunning, 60};
    const Watcher killed{Watcher::Kind::Window, kGone, 30};
    EXPECT_FALSE(
        runningWindowWatch({open(1000, service), open(1000, killed)}, 1010, &fakeProcesses));
    // A window seen alive too long ago no longer watches, though its process runs.
    EXPECT_FALSE(
        runningWindowWatch({open(1000, window)}, 1000 + aliveBoundSeconds(30) + 1, &fakeProcesses));
    const auto found =
        runningWindowWatch({open(1000, window), open(1000, killed)}, 1010, &fakeProcesses);
    ASSERT_TRUE(found.has_value());
    EXPECT_EQ(found->watcher->kind, Watcher::Kind::Window);
    EXPECT_EQ(found->watcher->pid, kRunning);
}

// Member order matters: the folder must exist before the archive opens in it and outlive it, and
// `said_` must outlive the keeper whose callback appends to it.
class Keeper : public ::testing::Test {
  protected:
    Keeper() : archive_(folder_.path("archive.sqlite3")) {}

    // Adds an alarm without an end, so a test can see whether the keeper closes it, and when.
    std::int64_t openAlarm(std::int64_t startUtc) {
        AlarmRecord alarm;
        alarm.kind = AlarmRecord::Kind::Above;
        alarm.startUtc = startUtc;
        return archive_.addAlarm(alarm);
    }

    TempFolder folder_{"watch-keeper"};
    Archive archive_;
    std::vector<std::string> said_;
    WatchPeriodKeeper keeper_{[this](const std::string& text) { said_.push_back(text); },
                              &fakeProcesses};
};

// At 1060 the service started at 1000 is still within its bound and its process runs, so its open
// alarm is its own to end. The newcomer only adds a second period and reports the other's process
// id once.
TEST_F(Keeper, AWatchStartingBesideARunningOneClosesNothingOfIt) {
    const std::int64_t other =
        archive_.startWatchPeriod(kFirstRoom, 1000, Watcher{Watcher::Kind::Service, kRunning, 60});
    openAlarm(1030);
    keeper_.started(archive_, kFirstRoom, 1060, Watcher{Watcher::Kind::Window, 3333, 30});
    const std::vector<WatchPeriod> periods = archive_.watchPeriods();
    ASSERT_EQ(periods.size(), 2u);
    EXPECT_EQ(periods[0].id, other);
    EXPECT_FALSE(periods[0].endUtc.has_value());
    EXPECT_FALSE(archive_.alarms()[0].endUtc.has_value()) << "the running watch's alarm ended";
    ASSERT_EQ(said_.size(), 1u);
    EXPECT_NE(said_[0].find(std::to_string(kRunning)), std::string::npos) << said_[0];
}

// The alarm ends at 1100, the last moment someone is known to have watched, and not at 1120, when
// the next watch starts.
TEST_F(Keeper, AKilledWatchsAlarmsEndAtItsLastSignOfLife) {
    for (const std::optional<Watcher> killed :
         {std::optional(Watcher{Watcher::Kind::Service, kGone, 60}), std::optional<Watcher>()}) {
        SCOPED_TRACE(killed ? "its process gone" : "kept by a program of format 4");
        // A fresh archive for each pass, so `alarms()[0]` is the alarm of this pass.
        TempFolder folder("watch-keeper-killed");
        Archive archive(folder.path("archive.sqlite3"));
        const std::int64_t id = archive.startWatchPeriod(kFirstRoom, 1000, killed);
        archive.watchAlive(id, 1100);
        AlarmRecord alarm;
        alarm.startUtc = 1030;
        archive.addAlarm(alarm);
        WatchPeriodKeeper keeper({}, &fakeProcesses);
        keeper.started(archive, kFirstRoom, 1120);
        EXPECT_EQ(archive.alarms()[0].endUtc, 1100);
    }
}

// The process id still answers here, so age alone ends the run. Its last sign, 1000, precedes the
// alarm's start at 1030; the end is held at 1030 so that no alarm ends before it began.
TEST_F(Keeper, ARecentButSilentRunOfAGoneProcessIsKilledAndOneLongUnseenToo) {
    archive_.startWatchPeriod(kFirstRoom, 1000, Watcher{Watcher::Kind::Service, kRunning, 60});
    openAlarm(1030);
    keeper_.started(archive_, kFirstRoom, 1000 + aliveBoundSeconds(60) + 1);
    EXPECT_EQ(archive_.alarms()[0].endUtc, 1030) << "ends at its start: after the last sign";
}

// The same moment is judged twice with no new sign of life between. Only the stored interval
// changes, from 60 to 3600 s, and the verdict follows it.
TEST_F(Keeper, ALongerReadingIntervalIsTheBoundFromThenOn) {
    keeper_.started(archive_, kFirstRoom, 1000, Watcher{Watcher::Kind::Service, kRunning, 60});
    const std::int64_t later = 1000 + aliveBoundSeconds(60) + 1;
    EXPECT_FALSE(watchRuns(archive_.watchPeriods()[0], later, &fakeProcesses));
    keeper_.aliveEveryChanged(archive_, 3600);
    EXPECT_EQ(archive_.watchPeriods()[0].watcher->aliveEverySeconds, 3600);
    EXPECT_TRUE(watchRuns(archive_.watchPeriods()[0], later, &fakeProcesses));
}

TEST_F(Keeper, TheRunsFirstReadingAtOnceLaterOnesAtMostOnceAMinuteAlarmsAtOnce) {
    const Watcher service{Watcher::Kind::Service, ownProcessId(), 5};
    keeper_.started(archive_, kFirstRoom, 1000, service);
    // `noteReading` gets no archive and can only hold the reading; `stillWatching` is handed the
    // archive and decides whether it is time to write. A reading carries either a value or a
    // failure.
    const auto read = [&](std::int64_t at, std::optional<std::int32_t> tenths) {
        LatestReading reading;
        reading.readUtc = at;
        reading.tenths = tenths;
        if (!tenths) reading.failure = std::string(kNoAnswerFailure);
        keeper_.noteReading(reading);
        keeper_.stillWatching(archive_, at);
    };
    read(1005, 45);
    ASSERT_TRUE(archive_.latestReading().has_value());
    EXPECT_EQ(archive_.latestReading()->tenths, 45);
    EXPECT_EQ(archive_.latestReading()->period.watcher, service);
    read(1010, 46);
    EXPECT_EQ(archive_.latestReading()->tenths, 45) << "written within the minute";
    read(1015, std::nullopt);
    // The failure read at 1015 falls within the minute after the write at 1005, so it would still
    // wait; `flush` writes it regardless of the time passed.
    keeper_.flush(archive_, 1016);  // an alarm began
    EXPECT_FALSE(archive_.latestReading()->tenths.has_value());
    EXPECT_EQ(archive_.latestReading()->failure, kNoAnswerFailure);
    EXPECT_EQ(archive_.latestReading()->period.aliveUtc, 1016);
    read(1030, 47);
    // 60 s after the flush at 1016, so this one is written. The next, at 1080, is held again until
    // `stopped` writes it.
    read(1076, 48);
    EXPECT_EQ(archive_.latestReading()->tenths, 48);
    EXPECT_EQ(archive_.latestReading()->readUtc, 1076);
    read(1080, 49);
    keeper_.stopped(archive_, 1085);
    EXPECT_EQ(archive_.latestReading()->tenths, 49) << "the last one kept at the end";
    EXPECT_EQ(archive_.latestReading()->period.endUtc, 1085);
    EXPECT_TRUE(archive_.check().ok());
}

// The expected texts hold wall times, so the zone is fixed: 1773046800 is 09.03.2026 9:00 in UTC
// but 10:00 in Warsaw.
class LatestReadingInUtc : public testing_support::InTimeZone {
  protected:
    LatestReadingInUtc() : InTimeZone("UTC") {}
};

TEST_F(LatestReadingInUtc, EachRoomKeepsItsOwnAndTheTextsSayWhatAndWho) {
    TempFolder folder("latest-reading");
    Archive archive(folder.path("archive.sqlite3"));
    const RoomId freezer = *archive.roomFor("Mroźnia", false);
    const std::int64_t cold =
        archive.startWatchPeriod(kFirstRoom, 1000, Watcher{Watcher::Kind::Service, 1234, 60});
    const std::int64_t frozen =
        archive.startWatchPeriod(freezer, 1000, Watcher{Watcher::Kind::Window, 4321, 30});
    LatestReading reading;
    reading.readUtc = 1773046800;
    reading.tenths = 45;
    archive.recordLatestReading(cold, reading, reading.readUtc);
    // The same struct serves the second room, so the value must be cleared before the failure is
    // set.
    reading.tenths = std::nullopt;
    reading.failure = std::string(kNoAnswerFailure);
    archive.recordLatestReading(frozen, reading, reading.readUtc);

    const auto first = archive.latestReading(kFirstRoom);
    const auto second = archive.latestReading(freezer);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->room, kFirstRoom);
    EXPECT_EQ(second->room, freezer);
    EXPECT_TRUE(archive.check().ok());

    EXPECT_EQ(latestReadingText(*first, ","), "4,5 °C (09.03.2026 9:00)");
    EXPECT_EQ(latestReadingText(*second, ","),
              "brak odczytu: rejestrator nie odpowiada (09.03.2026 9:00)");
    EXPECT_EQ(watcherText(first->period, true), "usługa nadzoru, proces 1234");
    // With `false` the text adds when the run ended. This period has no end set, so the moment is
    // that of its last record, not its start at 1000.
    EXPECT_EQ(watcherText(second->period, false),
              "okno programu, proces 4321, zakończony 09.03.2026 9:00");
    EXPECT_EQ(serviceWatchesRoomText(1234),
              "Port ma usługa nadzoru (proces 1234): pomiar i alarmy z archiwum.");
}

}  // namespace
}  // namespace kalorvis
