// An archive of format 3 (written by the program before watch periods)
// brought to format 4: every record kept as it was, in its room.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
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

// Opening an archive for writing migrates the file in place, so a test works on a copy and the
// fixture stays in format 3 for the next one. The returned path is also what migrationCopyPath
// takes to find where the old archive is kept.
std::string copyOfFormat3(const TempFolder& folder) {
    return testing_support::copyOfFixture(folder, KALORVIS_FIXTURES_DIR,
                                          "archive-format-3.sqlite3");
}

using testing_support::userVersionOf;

// Gives wall-clock minutes, the unit of samples, conflicts, acknowledgements and findings. The
// fields ending in Utc hold seconds instead, so the two must not be compared with each other.
WallMinute march9(int hour, int minute) {
    return minutesSinceEpoch(SampleTime{2026, 3, 9, hour, minute});
}

// Value i lands at first + 10 * i minutes. Starting from 9:00, the twelve values of room 1 run to
// 10:50 and the seven of room 2 to 10:00. An empty list gives no samples.
std::vector<ArchivedSample> tenMinutesFrom(WallMinute first, const std::vector<std::int32_t>& v) {
    std::vector<ArchivedSample> samples;
    for (std::size_t i = 0; i < v.size(); ++i)
        samples.push_back({first + WallMinute(10 * i), v[i]});
    return samples;
}

// What the fixture holds (tests/fixtures/README.md), sample by sample.
void expectFormat3Contents(const Archive& archive) {
    const std::vector<RoomRecord> rooms = archive.rooms();
    // A failed ASSERT returns from this helper only, and the calling test goes on. The size checks
    // come before the indexing so that a lost record fails the test instead of reading past the
    // end of a vector.
    ASSERT_EQ(rooms.size(), 2u);
    EXPECT_EQ(rooms[0].id, 1);
    EXPECT_EQ(rooms[0].name, "Chłodnia");
    EXPECT_EQ(rooms[1].id, 2);
    EXPECT_EQ(rooms[1].name, "Mroźnia");

    // The third to sixth values, 85, 90, 95 and 87, lie at 9:20 to 9:50 and are the ones above 80
    // tenths. The acknowledgement and the alarm extreme of 95 checked below agree with them, so
    // change these numbers together.
    EXPECT_EQ(archive.samples({}, 1),
              tenMinutesFrom(march9(9, 0), {50, 60, 85, 90, 95, 87, 70, 60, 10, 5, 12, 40}));
    EXPECT_EQ(archive.samples({}, 2),
              tenMinutesFrom(march9(9, 0), {-200, -195, -190, -185, -140, -130, -120}));
    const std::vector<Conflict> conflicts = archive.conflicts({}, 2);
    ASSERT_EQ(conflicts.size(), 2u);
    // At 9:40 both -180 and -140 were kept, while the sample series above holds -140 for that
    // minute. A migration has to carry over the two values as well as the one in the series.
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
    EXPECT_EQ(acks[0].excursionStart, march9(9, 20));
    EXPECT_EQ(acks[0].excursionEnd, march9(9, 50));
    EXPECT_EQ(acks[0].upperTenths, 80);
    EXPECT_TRUE(archive.acknowledgements(2).empty());

    const std::vector<AlarmRecord> cold = archive.alarms(1);
    ASSERT_EQ(cold.size(), 1u);
    EXPECT_EQ(cold[0].kind, AlarmRecord::Kind::Above);
    EXPECT_EQ(cold[0].endUtc, 1773042600);
    EXPECT_EQ(cold[0].extremeTenths, 95);
    const std::vector<AlarmRecord> freezer = archive.alarms(2);
    ASSERT_EQ(freezer.size(), 1u);
    EXPECT_EQ(freezer[0].kind, AlarmRecord::Kind::Silence);
    // An alarm without an end must stay without one; a migration that filled in a zero or a
    // closing time would fail here.
    EXPECT_FALSE(freezer[0].endUtc.has_value());

    // Nothing of what format 4 adds was kept before it.
    for (const RoomId room : {RoomId{1}, RoomId{2}}) {
        // These two calls must also work on a file still in format 3, since the read-only test and
        // the check of the kept copy come through here. They have to answer with an empty list,
        // not an error.
        EXPECT_TRUE(archive.watchPeriods(room).empty());
        EXPECT_TRUE(archive.raisedFindings(room).empty());
    }
}

TEST(WatchMigration, Format3IsReadAsItLiesWhenOnlyRead) {
    TempFolder folder("watch-migration-read");
    const std::string path = copyOfFormat3(folder);
    {
        // Read-only mode must serve format 3 without converting it. The version staying at 3 and
        // the absence of a copy, checked after the block, show that nothing was started.
        const Archive archive(path, Archive::Mode::ReadOnly);
        expectFormat3Contents(archive);
        EXPECT_TRUE(archive.check().ok());
    }
    EXPECT_EQ(userVersionOf(path), 3);
    EXPECT_FALSE(std::filesystem::exists(migrationCopyPath(path, 3)));
}

TEST(WatchMigration, Format3BecomesFormat4WithEveryRecordInItsRoom) {
    TempFolder folder("watch-migration");
    const std::string path = copyOfFormat3(folder);
    {
        Archive archive(path);
        // The note has to name the file that keeps the old archive, so that the user can find it.
        EXPECT_NE(archive.migrationNote().find(migrationCopyPath(path, 3)), std::string::npos)
            << archive.migrationNote();
        // Its rooms were there before: nothing moved to the first one.
        EXPECT_NE(archive.migrationNote().find("(format 3) przeniesiono do formatu " +
                                               std::to_string(kArchiveSchemaVersion) +
                                               "; zapisy pozostały w swoich pomieszczeniach."),
                  std::string::npos)
            << archive.migrationNote();
        expectFormat3Contents(archive);
        const IntegrityReport report = archive.check();
        EXPECT_TRUE(report.ok()) << (report.ok() ? "" : report.problems.front());
        // The new tables take records at once.
        const std::int64_t id = archive.startWatchPeriod(2, 1773200000);
        archive.endWatchPeriod(id, 1773203600);
    }
    EXPECT_EQ(userVersionOf(path), kArchiveSchemaVersion);
    EXPECT_EQ(userVersionOf(migrationCopyPath(path, 3)), 3);
    const Archive reopened(path, Archive::Mode::ReadOnly);
    // The note belongs to the opening that migrated. An archive already in the current format has
    // nothing to report.
    EXPECT_TRUE(reopened.migrationNote().empty());
    ASSERT_EQ(reopened.watchPeriods(2).size(), 1u);
    EXPECT_EQ(reopened.watchPeriods(2)[0].endUtc, 1773203600);
    // The copy beside it is the old archive, whole.
    const Archive copy(migrationCopyPath(path, 3), Archive::Mode::ReadOnly);
    expectFormat3Contents(copy);
}

// Set by the parent before fork, so the child inherits the value. It must point at a step name
// before killAtStep runs, because strcmp does not accept a null pointer.
const char* stopAt = nullptr;

// SIGKILL cannot be caught, so no destructor runs and no rollback is made by the program. What is
// left on disk is what a sudden death at that step would leave.
void killAtStep(const char* step) {
    if (std::strcmp(step, stopAt) == 0) ::raise(SIGKILL);
}

TEST(WatchMigration, KilledAtAnyStepLeavesFormat3OrFormat4Whole) {
    const struct {
        const char* step;
        // Until "committed" is reached the file must still say 3, even at the step named "format
        // 4". The last row uses the constant, so it follows the schema version when that grows.
        std::int64_t versionAfter;
    } cases[] = {
        {"copied", 3},
        {"watch periods", 3},
        {"format 4", 3},
        {"committed", kArchiveSchemaVersion},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        TempFolder folder("watch-migration-kill");
        const std::string path = copyOfFormat3(folder);
        stopAt = c.step;
        const pid_t child = ::fork();
        if (child == 0) {
            // Installed in the child alone. The parent has no hook, so its own opening below can
            // run through the same steps without being killed.
            setMigrationStepHook(&killAtStep);
            try {
                const Archive archive(path);
            } catch (...) {
            }
            ::_exit(0);
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A child that is never stopped by the hook leaves through _exit(0), which is not a
        // signal. A step renamed in the migration therefore fails here instead of passing
        // unnoticed.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "never reached";
        EXPECT_EQ(userVersionOf(path), c.versionAfter);
        // Opened for writing, so a file left at format 3 is migrated again from the start, and its
        // records must come out the same as after an undisturbed run.
        Archive reopened(path);
        expectFormat3Contents(reopened);
        EXPECT_TRUE(reopened.check().ok());
    }
}

}  // namespace
}  // namespace kalorvis
