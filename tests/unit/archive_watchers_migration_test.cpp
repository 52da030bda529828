// An archive of format 4 (written by the program before each room's latest
// reading and the watchers of its watch periods were kept) brought to
// format 5: every record kept as it was, the old watch periods kept by
// nobody known.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/archive_migration.h"
#include "archive/archive_schema.h"
#include "model/wall_time.h"
#include "tests/support/archive_fixture_files.h"
#include "tests/support/temp_folder.h"

namespace kalorvis {
namespace {

using testing_support::TempFolder;

// The tests below migrate, re-mark or interrupt the file they are given, so they get a copy and
// the fixture itself stays in format 4.
std::string copyOfFormat4(const TempFolder& folder) {
    return testing_support::copyOfFixture(folder, KALORVIS_FIXTURES_DIR,
                                          "archive-format-4.sqlite3");
}

using testing_support::userVersionOf;

// The same helper exists in the format 3 tests. Both stand in unnamed namespaces, so the two
// definitions do not clash when the tests are linked into one program.
WallMinute march9(int hour, int minute) {
    return minutesSinceEpoch(SampleTime{2026, 3, 9, hour, minute});
}

// Spaces the values ten minutes apart, so the index gives the time: the value at index 5 of a
// series from 9:00 belongs to 9:50.
std::vector<ArchivedSample> tenMinutesFrom(WallMinute first, const std::vector<std::int32_t>& v) {
    std::vector<ArchivedSample> samples;
    for (std::size_t i = 0; i < v.size(); ++i)
        samples.push_back({first + WallMinute(10 * i), v[i]});
    return samples;
}

// What the fixture holds (tests/fixtures/README.md), record by record.
void expectFormat4Contents(const Archive& archive) {
    const std::vector<RoomRecord> rooms = archive.rooms();
    // The ASSERT lines guard the indexing that follows them. They leave only this helper, so a
    // test that calls it still runs its remaining checks after such a failure.
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(rooms[0].name, "Chłodnia");
    EXPECT_EQ(rooms[1].name, "Mroźnia");

    EXPECT_EQ(archive.samples({}, 1),
              tenMinutesFrom(march9(9, 0), {50, 60, 85, 90, 95, 87, 70, 60, 10, 5, 12, 40}));
    // The values -140 and -130 at indexes 4 and 5 stand at 9:40 and 9:50, the two minutes for
    // which conflicts are expected below.
    EXPECT_EQ(archive.samples({}, 2),
              tenMinutesFrom(march9(9, 0), {-200, -195, -190, -185, -140, -130, -120}));
    const std::vector<Conflict> conflicts = archive.conflicts({}, 2);
    ASSERT_EQ(conflicts.size(), 2u);
    EXPECT_EQ(conflicts[0].minute, march9(9, 40));
    ASSERT_EQ(conflicts[0].values.size(), 2u);
    EXPECT_EQ(conflicts[0].values[0].tenths, -180);
    EXPECT_EQ(conflicts[0].values[1].tenths, -140);
    EXPECT_EQ(conflicts[1].minute, march9(9, 50));
    EXPECT_TRUE(archive.conflicts({}, 1).empty());

    ASSERT_EQ(archive.downloads(1).size(), 1u);
    ASSERT_EQ(archive.downloads(2).size(), 1u);
    EXPECT_EQ(archive.downloads(2)[0].port, "/dev/ttyUSB1");
    ASSERT_EQ(archive.imports(2).size(), 1u);
    EXPECT_EQ(archive.imports(2)[0].fileName, "raport.txt");

    const std::vector<Acknowledgement> acks = archive.acknowledgements(1);
    ASSERT_EQ(acks.size(), 1u);
    EXPECT_EQ(acks[0].initials, "AB");
    EXPECT_EQ(acks[0].excursionEnd, march9(9, 50));

    const std::vector<AlarmRecord> cold = archive.alarms(1);
    ASSERT_EQ(cold.size(), 1u);
    EXPECT_EQ(cold[0].endUtc, 1773042600);
    EXPECT_EQ(cold[0].extremeTenths, 95);
    const std::vector<AlarmRecord> freezer = archive.alarms(2);
    ASSERT_EQ(freezer.size(), 1u);
    EXPECT_EQ(freezer[0].kind, AlarmRecord::Kind::Silence);
    EXPECT_FALSE(freezer[0].endUtc.has_value());

    // The watch periods as they were, kept by nobody the archive knows.
    const std::vector<WatchPeriod> coldWatch = archive.watchPeriods(1);
    ASSERT_EQ(coldWatch.size(), 1u);
    EXPECT_EQ(coldWatch[0].startUtc, 1773046800);
    // This period is closed, and its last sign of life equals its end, 7200 seconds after the
    // start. The one in room 2 below was left open: it has a last sign of life 1600 seconds after
    // its start and no end.
    EXPECT_EQ(coldWatch[0].aliveUtc, 1773054000);
    EXPECT_EQ(coldWatch[0].endUtc, 1773054000);
    // The watcher must be absent, not filled with zeros or a default kind, because a format 4
    // record cannot say who kept the period.
    EXPECT_FALSE(coldWatch[0].watcher.has_value());
    const std::vector<WatchPeriod> freezerWatch = archive.watchPeriods(2);
    ASSERT_EQ(freezerWatch.size(), 1u);
    EXPECT_EQ(freezerWatch[0].startUtc, 1773049000);
    EXPECT_EQ(freezerWatch[0].aliveUtc, 1773050600);
    // The migration must not close a period that was open. The last sign of life stays the only
    // trace of how far it got.
    EXPECT_FALSE(freezerWatch[0].endUtc.has_value());
    EXPECT_FALSE(freezerWatch[0].watcher.has_value());

    const std::vector<RaisedFinding> raised = archive.raisedFindings(1);
    ASSERT_EQ(raised.size(), 1u);
    EXPECT_EQ(raised[0].kind, RaisedFinding::Kind::FoundAbove);
    // The finding covers 9:20 to 9:50, the same four samples above 80 tenths that the
    // acknowledgement refers to.
    EXPECT_EQ(raised[0].start, march9(9, 20));
    EXPECT_EQ(raised[0].end, march9(9, 50));
    EXPECT_TRUE(archive.raisedFindings(2).empty());

    // Nothing of what format 5 adds was kept before it.
    EXPECT_FALSE(archive.latestReading(1).has_value());
    EXPECT_FALSE(archive.latestReading(2).has_value());
}

TEST(WatchersMigration, Format4IsReadAsItLiesWhenOnlyRead) {
    TempFolder folder("watchers-migration-read");
    const std::string path = copyOfFormat4(folder);
    {
        // Reading alone must leave the file as it lies: the version stays 4 and no copy appears
        // beside it, as the lines after the block check.
        const Archive archive(path, Archive::Mode::ReadOnly);
        expectFormat4Contents(archive);
        EXPECT_TRUE(archive.check().ok());
    }
    EXPECT_EQ(userVersionOf(path), 4);
    EXPECT_FALSE(std::filesystem::exists(migrationCopyPath(path, 4)));
}

TEST(WatchersMigration, Format4BecomesFormat5WithEveryRecordAsItWas) {
    TempFolder folder("watchers-migration");
    const std::string path = copyOfFormat4(folder);
    {
        Archive archive(path);
        // The target format is written out as 5 here, as are the versions below, so this test has
        // to be revised when the schema version grows.
        EXPECT_NE(archive.migrationNote().find("(format 4) przeniesiono do formatu 5; zapisy "
                                               "pozostały w swoich pomieszczeniach."),
                  std::string::npos)
            << archive.migrationNote();
        EXPECT_NE(archive.migrationNote().find(migrationCopyPath(path, 4)), std::string::npos);
        expectFormat4Contents(archive);
        const IntegrityReport report = archive.check();
        EXPECT_TRUE(report.ok()) << (report.ok() ? "" : report.problems.front());
        // The new columns and table take records at once.
        const Watcher service{Watcher::Kind::Service, 4242, 60};
        // The returned id ties the reading to its period, and through the period to room 2. That
        // is how latestReading(2) can find it after reopening although the room is not passed to
        // recordLatestReading.
        const std::int64_t id = archive.startWatchPeriod(2, 1773200000, service);
        LatestReading reading;
        reading.readUtc = 1773200030;
        reading.tenths = -183;
        // Recording a reading is also a sign of life. The period began at 1773200000, and after
        // this call its aliveUtc must be 1773200030, as the reopened archive shows.
        archive.recordLatestReading(id, reading, reading.readUtc);
    }
    EXPECT_EQ(userVersionOf(path), 5);
    // The copy keeps the old version number, so it can still be opened and read as a format 4
    // archive, which the end of the test does.
    EXPECT_EQ(userVersionOf(migrationCopyPath(path, 4)), 4);
    {
        const Archive reopened(path, Archive::Mode::ReadOnly);
        EXPECT_TRUE(reopened.migrationNote().empty());
        const auto latest = reopened.latestReading(2);
        ASSERT_TRUE(latest.has_value());
        EXPECT_EQ(latest->tenths, -183);
        ASSERT_TRUE(latest->period.watcher.has_value());
        EXPECT_EQ(latest->period.watcher->pid, 4242);
        EXPECT_EQ(latest->period.aliveUtc, 1773200030);
        EXPECT_TRUE(reopened.check().ok());
    }
    // The copy beside it is the old archive, whole.
    const Archive copy(migrationCopyPath(path, 4), Archive::Mode::ReadOnly);
    expectFormat4Contents(copy);
}

// The migration needs the copy's place before it may touch the archive. With that place taken by
// something else, the archive still opens and can be read, but it stays in format 4 and a write
// throws ArchiveError. The other file must not be overwritten.
TEST(WatchersMigration, AForeignFileWhereTheCopyGoesLeavesFormat4AndRefusesWrites) {
    TempFolder folder("watchers-migration-copy");
    const std::string path = copyOfFormat4(folder);
    {
        std::FILE* foreign = std::fopen(migrationCopyPath(path, 4).c_str(), "w");
        ASSERT_NE(foreign, nullptr);
        std::fputs("notatki", foreign);
        std::fclose(foreign);
    }
    {
        Archive archive(path);
        // An empty note means that no migration took place; opening does not throw.
        EXPECT_TRUE(archive.migrationNote().empty());
        expectFormat4Contents(archive);
        // The call names no watcher, so it asks for nothing but a plain watch period, and even
        // that is refused while the file is in the old format.
        EXPECT_THROW(archive.startWatchPeriod(1, 1773200000), ArchiveError);
    }
    EXPECT_EQ(userVersionOf(path), 4);
    std::ifstream kept(migrationCopyPath(path, 4));
    // The extra parentheses around the first iterator matter: without them the line would declare
    // a function instead of a string.
    const std::string bytes((std::istreambuf_iterator<char>(kept)),
                            std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "notatki");
}

// Points at the step of the current case. It is assigned before fork, and the child reads its
// inherited copy.
const char* stopAt = nullptr;

// Called with the name of each step reported to the hook; the first one equal to stopAt ends the
// process at once, with no unwinding and no closing of the database.
void killAtStep(const char* step) {
    if (std::strcmp(step, stopAt) == 0) ::raise(SIGKILL);
}

TEST(WatchersMigration, KilledAtAnyStepLeavesFormat4OrFormat5Whole) {
    const struct {
        const char* step;
        // The rows before "committed" expect 4, including the one named "format 5": the new
        // version may show in the file only once the whole change is committed. There is no state
        // in between to recover from.
        std::int64_t versionAfter;
    } cases[] = {
        {"copied", 4}, {"watchers", 4}, {"latest readings", 4}, {"format 5", 4}, {"committed", 5},
    };
    for (const auto& c : cases) {
        // Adds the step name to a failure, which would otherwise look the same for all cases. A
        // failed ASSERT in the loop ends the test and skips the remaining steps.
        SCOPED_TRACE(c.step);
        TempFolder folder("watchers-migration-kill");
        const std::string path = copyOfFormat4(folder);
        stopAt = c.step;
        const pid_t child = ::fork();
        if (child == 0) {
            setMigrationStepHook(&killAtStep);
            // An exception must not leave the child, or it would unwind into the test runner and
            // go on as a second copy of it. For the same reason the child ends with _exit, which
            // runs no exit handlers.
            try {
                const Archive archive(path);
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Both parts are needed: the child must have died from a signal, and that signal must be
        // SIGKILL. A crash of another kind also fails here.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "never reached";
        EXPECT_EQ(userVersionOf(path), c.versionAfter);
        // This opening may write, so it completes an interrupted migration, or finds format 5
        // already in place after "committed". The contents expected are the same in either case.
        Archive reopened(path);
        expectFormat4Contents(reopened);
        EXPECT_TRUE(reopened.check().ok());
    }
}

TEST(WatchersMigration, AFormat4ArchiveMarkedNewerIsRefusedUntouched) {
    TempFolder folder("watchers-newer");
    const std::string path = copyOfFormat4(folder);
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // Only the version number in the database header changes; the tables remain those of
        // format 4. The refusal must therefore rest on that number alone.
        ASSERT_EQ(sqlite3_exec(db, "PRAGMA user_version=6", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    // Taken after SQLite has closed the file, so a later difference can only come from the attempt
    // to open it as an archive.
    const auto before = std::filesystem::last_write_time(path);
    const auto size = std::filesystem::file_size(path);
    try {
        const Archive refused(path);
        // Reached only if the constructor did not throw. An exception of another type is not
        // caught below and fails the test as well.
        FAIL() << "opened";
    } catch (const ArchiveError& error) {
        const std::string text = error.what();
        EXPECT_NE(text.find("format 6, ten program zna format 5"), std::string::npos) << text;
    }
    EXPECT_EQ(std::filesystem::last_write_time(path), before);
    EXPECT_EQ(std::filesystem::file_size(path), size);
    // No copy may be made under either number, the one the file claims or the one its tables
    // really have.
    EXPECT_FALSE(std::filesystem::exists(migrationCopyPath(path, 6)));
    EXPECT_FALSE(std::filesystem::exists(migrationCopyPath(path, 4)));
    EXPECT_EQ(userVersionOf(path), 6);
}

}  // namespace
}  // namespace kalorvis
