// An archive written before rooms (format 2, and format 1 through it) is
// copied beside itself and brought to format 3 with everything in the first
// room; a kill at any step leaves the old archive or the new one whole; an
// archive newer than the program is refused and left as it is.
#include <gtest/gtest.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "archive/analysis.h"
#include "archive/archive.h"
#include "archive/archive_migration.h"
#include "archive/archive_schema.h"
#include "tests/support/archive_fixture_files.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/temp_folder.h"

namespace kalorvis {
namespace {

using namespace testing_support;

// Hands the copy to the test, which may then migrate, grow or write-protect it while the fixture
// in the source tree stays as it was. The qualified name reaches the three-argument helper, not
// this function.
std::string copyOfFixture(const TempFolder& folder, const std::string& fixtureName) {
    return testing_support::copyOfFixture(folder, KALORVIS_FIXTURES_DIR, fixtureName);
}

// A clock time on the one day the fixture covers: at("09:20") parses 2026-03-09T09:20. The result
// is dereferenced unchecked, so iso has to be a valid HH:MM.
WallMinute at(const char* iso) {
    return *parseIsoMinute(std::string("2026-03-09T") + iso);
}

// What the program of format 2 wrote into the fixture
// (tests/fixtures/make_archive_format_2.cpp.txt), minute by minute.
const std::vector<ArchivedSample>& format2Samples() {
    // Built on the first call and then shared by reference, so the tests compare against one list
    // that nobody may change.
    static const std::vector<ArchivedSample> samples = [] {
        // 21 rows, ten minutes apart, which the other checks lean on. 09:20 to 09:50 (85, 90, 95,
        // 87) lie above the upper limit of 80 and make the acknowledged excursion, with 95 as the
        // alarm's extreme. The 11 at 10:40 and the 22 at 10:50 are the values that stand where two
        // sources disagree.
        const std::vector<std::pair<const char*, std::int32_t>> rows = {
            {"09:00", 50}, {"09:10", 60}, {"09:20", 85}, {"09:30", 90}, {"09:40", 95},
            {"09:50", 87}, {"10:00", 70}, {"10:10", 60}, {"10:20", 10}, {"10:30", 5},
            {"10:40", 11}, {"10:50", 22}, {"11:00", 41}, {"11:10", 42}, {"11:20", 43},
            {"11:30", 44}, {"11:40", 45}, {"11:50", 46}, {"12:00", 45}, {"12:10", 46},
            {"12:20", 47}};
        std::vector<ArchivedSample> result;
        for (const auto& [time, tenths] : rows) result.push_back({at(time), tenths});
        return result;
    }();
    return samples;
}

// Holds for the archive in either format, which is how the tests show that nothing was lost: they
// call it before a migration, after it and after a kill. An ASSERT that fails here leaves this
// function but not the calling test, which goes on.
void expectFormat2Contents(const Archive& archive, RoomId room = kFirstRoom) {
    EXPECT_EQ(archive.samples({}, room), format2Samples());
    const auto conflicts = archive.conflicts({}, room);
    ASSERT_EQ(conflicts.size(), 2u);
    // Values are listed in the order of their sources, ttyUSB0 and then ttyUSB1. The second of
    // each pair, 11 and 22, is also the one samples() reports for that minute.
    const std::pair<const char*, std::vector<std::int32_t>> expected[] = {{"10:40", {12, 11}},
                                                                          {"10:50", {40, 22}}};
    for (std::size_t i = 0; i < 2; ++i) {
        EXPECT_EQ(conflicts[i].minute, at(expected[i].first));
        ASSERT_EQ(conflicts[i].values.size(), 2u);
        for (std::size_t v = 0; v < 2; ++v) {
            EXPECT_EQ(conflicts[i].values[v].tenths, expected[i].second[v]);
            EXPECT_EQ(conflicts[i].values[v].sourceName, v == 0 ? "/dev/ttyUSB0" : "/dev/ttyUSB1");
        }
    }
    const auto downloads = archive.downloads(room);
    ASSERT_EQ(downloads.size(), 2u);
    EXPECT_EQ(downloads[0].port, "/dev/ttyUSB1");
    EXPECT_EQ(downloads[0].takenAtUtc, 1773100050);
    EXPECT_EQ(downloads[0].counts.added, 6);
    EXPECT_EQ(downloads[0].counts.same, 1);
    EXPECT_EQ(downloads[0].counts.conflicting, 2);
    EXPECT_EQ(downloads[1].sampleCount, 12);
    ASSERT_EQ(archive.imports(room).size(), 1u);
    EXPECT_EQ(archive.imports(room)[0].fileName, "raport.txt");
    // This is 50 seconds later than the takenAtUtc of downloads[0], so an answer drawn from that
    // row alone would fail.
    EXPECT_EQ(archive.lastReceivedUtc(room), 1773100100);

    const auto entries = archive.acknowledgements(room);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].initials, "AB");
    EXPECT_EQ(entries[1].initials, "KW");
    EXPECT_EQ(entries[1].action, "zamknięto drzwi");
    for (const Acknowledgement& e : entries) {
        EXPECT_EQ(e.excursionStart, at("09:20"));
        // Format 2 entries carry their end and limits, and these have to come through a migration
        // filled in; entries from format 1 have none.
        EXPECT_EQ(e.excursionEnd, at("09:50"));
        EXPECT_EQ(e.lowerTenths, 20);
        EXPECT_EQ(e.upperTenths, 80);
        EXPECT_EQ(e.room, room);
    }
    const auto alarms = archive.alarms(room);
    ASSERT_EQ(alarms.size(), 2u);
    EXPECT_EQ(alarms[0].kind, AlarmRecord::Kind::Above);
    EXPECT_EQ(alarms[0].endUtc, 1773042600);
    EXPECT_EQ(alarms[0].extremeTenths, 95);
    EXPECT_EQ(alarms[1].kind, AlarmRecord::Kind::Silence);
    // The silence alarm has not ended. Its missing end must stay missing: a stored zero would
    // count as an end and fail here.
    EXPECT_FALSE(alarms[1].endUtc);
    for (const AlarmRecord& a : alarms) EXPECT_EQ(a.room, room);
}

TEST(RoomsMigration, ReadOnlyReadsFormat2AsItLiesInTheFirstRoom) {
    TempFolder folder("rooms-migration");
    const std::string path = copyOfFixture(folder, "archive-format-2.sqlite3");
    {
        const Archive archive(path, Archive::Mode::ReadOnly);
        expectFormat2Contents(archive);
        // Opening read-only does not migrate, so there is nothing to report.
        EXPECT_TRUE(archive.migrationNote().empty());
        // Format 2 knows no rooms, yet the reader presents its contents as one room with an empty
        // name, so callers need no separate path for old files.
        ASSERT_EQ(archive.rooms().size(), 1u);
        EXPECT_EQ(archive.rooms()[0].name, "");
        EXPECT_TRUE(archive.heldDownloads().empty());
        const IntegrityReport report = archive.check();
        EXPECT_TRUE(report.ok()) << (report.ok() ? "" : report.problems.front());
    }
    // Read after the block above has closed the archive, so this is what the file itself holds.
    EXPECT_EQ(pragmaOf(path, "PRAGMA user_version"), 2);
    EXPECT_FALSE(std::filesystem::exists(migrationCopyPath(path, 2)));
}

TEST(RoomsMigration, AWriteProtectedFormat2IsReadAsItLiesWithoutSideFiles) {
    TempFolder folder("rooms-migration-protected");
    const std::string path = copyOfFixture(folder, "archive-format-2.sqlite3");
    // std::filesystem::permissions replaces the whole mode by default, so naming the three read
    // bits takes the write permission away from owner, group and others alike.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::group_read |
                                           std::filesystem::perms::others_read);
    {
        Archive archive(path);  // no one may write it: opened read-only, as it lies
        expectFormat2Contents(archive);
        EXPECT_TRUE(archive.migrationNote().empty());
        // The file has no room called Apteka and cannot be given one, so the name resolves to the
        // first room.
        EXPECT_EQ(archive.roomFor("Apteka", true), kFirstRoom);
        // The fallback to reading is silent when the archive is opened; a caller learns of it at
        // the first write, which throws.
        EXPECT_THROW(archive.addAlarm({}), ArchiveError);
    }
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    EXPECT_FALSE(std::filesystem::exists(path + "-shm"));
    EXPECT_FALSE(std::filesystem::exists(migrationCopyPath(path, 2)));
    EXPECT_EQ(pragmaOf(path, "PRAGMA user_version"), 2);
}

TEST(RoomsMigration, Format2GoesWholeIntoTheFirstRoomBesideACopyOfTheOldFile) {
    TempFolder folder("rooms-migration");
    const std::string path = copyOfFixture(folder, "archive-format-2.sqlite3");
    // Spelled out instead of taken from migrationCopyPath, so a change to the naming rule fails
    // here. The number in the name is the format the copy is in, not the one migrated to.
    const std::string copy = folder.path("archive.format-2.sqlite3");
    {
        Archive archive(path);
        expectFormat2Contents(archive);
        // The note has to give the full path of the copy, so that a user can find the old file.
        EXPECT_NE(archive.migrationNote().find(copy), std::string::npos) << archive.migrationNote();
        EXPECT_NE(archive.migrationNote().find("format"), std::string::npos);
        const IntegrityReport report = archive.check();
        EXPECT_TRUE(report.ok()) << (report.ok() ? "" : report.problems.front());
        const auto rooms = archive.rooms();
        ASSERT_EQ(rooms.size(), 1u);
        EXPECT_EQ(rooms[0].id, kFirstRoom);
        EXPECT_EQ(rooms[0].name, "");
        EXPECT_EQ(rooms[0].sampleCount, 21);
        EXPECT_EQ(rooms[0].newestMinute, at("12:20"));
        // The migrated archive takes new records as any other.
        Acknowledgement added;
        // No room is set on the entry, and it is still listed with the two migrated ones, giving
        // three.
        added.excursionStart = at("09:20");
        added.initials = "ZN";
        archive.addAcknowledgement(added);
        EXPECT_EQ(archive.acknowledgements().size(), 3u);
    }
    EXPECT_EQ(pragmaOf(path, "PRAGMA user_version"), kArchiveSchemaVersion);
    // The copy is the old archive, whole, in its own format.
    EXPECT_EQ(pragmaOf(copy, "PRAGMA user_version"), 2);
    {
        // The mode matters: opened for writing, this copy would itself be migrated and no longer
        // be the old archive.
        const Archive old(copy, Archive::Mode::ReadOnly);
        expectFormat2Contents(old);
    }
    // Opened again: nothing more to migrate, no new note.
    const Archive again(path);
    EXPECT_TRUE(again.migrationNote().empty());
    EXPECT_EQ(again.samples(), format2Samples());
}

TEST(RoomsMigration, AReaderOpenedBeforeTheMigrationReadsTheRoomsAfterIt) {
    TempFolder folder("rooms-migration-reader");
    const std::string path = copyOfFixture(folder, "archive-format-2.sqlite3");
    // Stays open across the migration below. It has to notice that the tables changed under it and
    // switch from the format 2 view to the one with rooms.
    const Archive reader(path, Archive::Mode::ReadOnly);
    expectFormat2Contents(reader);
    {
        Archive writer(path);  // another program's, which migrates it
        ASSERT_FALSE(writer.migrationNote().empty());
        const RoomId freezer = *writer.roomFor("Mroźnia", false);
        // Twelve values at ten-minute steps from 9 March 09:00 cover 09:00 to 10:50, minutes the
        // first room already has. A reader that ignored rooms would mix -200 into them or report
        // new conflicts.
        const LogTransfer transfer = transferFrom(3, 9, 9, 0, std::vector<std::int16_t>(12, -200));
        DownloadContext context = downloadedOn(2026, 3, 10, 1773200000, "/dev/ttyUSB1");
        // Set before the download is added; the room travels in the context, not in the transfer.
        context.room = freezer;
        writer.addDownload(transfer, rawBytesOf(transfer), context);
    }
    expectFormat2Contents(reader);  // the freezer's minutes stay out of the first room
    ASSERT_EQ(reader.rooms().size(), 2u);
    EXPECT_EQ(reader.samples({}, reader.rooms()[1].id).size(), 12u);
    EXPECT_TRUE(reader.check().ok());
}

TEST(RoomsMigration, Format1GoesThroughFormat2IntoTheFirstRoom) {
    TempFolder folder("rooms-migration");
    const std::string path = copyOfFixture(folder, "archive-format-1.sqlite3");
    std::vector<ArchivedSample> before;
    {
        const Archive old(path, Archive::Mode::ReadOnly);
        // Taken from the file while it is still format 1, so the comparison after the migration
        // does not depend on a list written by hand.
        before = old.samples();
    }
    {
        Archive archive(path);
        EXPECT_NE(archive.migrationNote().find(folder.path("archive.format-1.sqlite3")),
                  std::string::npos);
        EXPECT_EQ(archive.samples(), before);
        EXPECT_EQ(archive.samples().size(), 15u);
        ASSERT_EQ(archive.acknowledgements().size(), 2u);
        // Format 1 kept no end for an entry, and passing through format 2 must not invent one.
        EXPECT_FALSE(archive.acknowledgements()[0].excursionEnd);
        EXPECT_EQ(archive.alarms().size(), 1u);
        EXPECT_TRUE(archive.check().ok());
    }
    EXPECT_EQ(pragmaOf(path, "PRAGMA user_version"), kArchiveSchemaVersion);
    // The copy is of the file as it was found: format 1, not the format 2 passed through on the
    // way.
    EXPECT_EQ(pragmaOf(folder.path("archive.format-1.sqlite3"), "PRAGMA user_version"), 1);
}

// The step at which the child kills itself (set before the fork).
const char* stopAt = nullptr;

// SIGKILL cannot be caught, so no destructor runs and no rollback is made: the file is left just
// as it stood at that step. stopAt must be set before the hook is called, since strcmp does not
// accept null.
void killAtStep(const char* step) {
    if (std::strcmp(step, stopAt) == 0) ::raise(SIGKILL);
}

TEST(RoomsMigration, KilledAtAnyStepLeavesTheOldArchiveOrTheNewOneWhole) {
    // Steps in the order the migration reaches them, with the format the file must show after a
    // kill there. Even at "marked" it still reads 2, because the new version number becomes
    // visible only with the commit. A new step in the migration needs a row here to be covered.
    const struct {
        const char* step;
        std::int64_t versionAfter;
    } cases[] = {
        {"copied", 2},   {"renamed", 2},
        {"rooms", 2},    {"sources", 2},
        {"readings", 2}, {"acknowledgements", 2},
        {"alarms", 2},   {"dropped", 2},
        {"marked", 2},   {"committed", kArchiveSchemaVersion},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.step);
        TempFolder folder("rooms-migration-kill");
        const std::string path = copyOfFixture(folder, "archive-format-2.sqlite3");
        // Set before the fork so that the child inherits it.
        stopAt = c.step;
        const pid_t child = ::fork();
        if (child == 0) {
            // Installed in the child alone. The parent's own copy of the hook stays unset, so the
            // reopening further down can migrate to the end.
            setMigrationStepHook(&killAtStep);
            try {
                const Archive archive(path);
            } catch (...) {
            }
            ::_exit(0);  // the step was never reached
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // Tells a child killed at its step from one that ran through to _exit(0). Without this, a
        // misspelt step name would pass as an untested success.
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "never reached";

        EXPECT_EQ(pragmaOf(path, "PRAGMA user_version"), c.versionAfter);
        {
            // Read-only first: this looks at what the kill left behind, before the opening for
            // writing below finishes the migration and hides it.
            const Archive left(path, Archive::Mode::ReadOnly);
            expectFormat2Contents(left);
        }
        Archive reopened(path);
        // A note appears exactly when this opening did the migrating. For the nine steps before
        // the commit it must therefore succeed despite whatever the killed run left beside the
        // archive; after "committed" there is nothing to do and no note.
        EXPECT_EQ(reopened.migrationNote().empty(), c.versionAfter == kArchiveSchemaVersion);
        expectFormat2Contents(reopened);
        const IntegrityReport report = reopened.check();
        EXPECT_TRUE(report.ok()) << (report.ok() ? "" : report.problems.front());
    }
}

// The fixture grown through SQLite to 100,000 minutes of one download: a
// migration long enough to be killed in the middle of its copying.
std::string largeFormat2(const TempFolder& folder) {
    const std::string path = copyOfFixture(folder, "archive-format-2.sqlite3");
    sqlite3* db = nullptr;
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and cannot
    // be used in a function that returns a string.
    EXPECT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    // The figures in the sources row must agree with the rows generated below it: 100,000 readings
    // at ten-minute steps from 30000000 end at 30000000 + 10 * 99999 = 30999990. One transaction
    // spares a commit for each row.
    const std::string grow =
        "BEGIN; INSERT INTO sources(id, kind, added_at_utc, name, byte_count, sample_count, "
        "first_minute, last_minute, added) VALUES(10, 0, 1773200000, '/dev/ttyUSB0', 4, 100000, "
        "30000000, 30999990, 100000);"
        "INSERT INTO raw_transfers VALUES(10, x'01020304');"
        "WITH RECURSIVE m(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM m WHERE i < 99999) "
        "INSERT INTO readings SELECT 30000000 + 10 * i, i % 400 - 100, 10, 10 FROM m; COMMIT;";
    EXPECT_EQ(sqlite3_exec(db, grow.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(db);
    return path;
}

TEST(RoomsMigration, KilledAtAnyMomentLeavesTheOldArchiveOrTheNewOneWhole) {
    TempFolder source("rooms-migration-large");
    const std::string original = largeFormat2(source);
    std::vector<ArchivedSample> expected;
    {
        const Archive old(original, Archive::Mode::ReadOnly);
        expected = old.samples();
        // The 100,000 generated rows plus the fixture's 21; the sum also shows that no generated
        // minute fell on an existing one.
        ASSERT_EQ(expected.size(), 100'021u);
    }
    int migrated = 0;
    // Spread from before the child has done much to well into its work or past it. Each delay
    // starts from a fresh copy of the large file.
    for (const int delayMs : {0, 2, 5, 10, 20, 40, 80, 160}) {
        SCOPED_TRACE("killed after " + std::to_string(delayMs) + " ms");
        TempFolder folder("rooms-migration-kill-any");
        const std::string path = folder.path("archive.sqlite3");
        // A plain file copy is enough, since the connection that read the original was closed at
        // the end of its block.
        std::filesystem::copy_file(original, path);
        const pid_t child = ::fork();
        if (child == 0) {
            try {
                const Archive archive(path);
            } catch (...) {
            }
            ::pause();  // killed, whether done or not
            ::_exit(0);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(delayMs));
        ::kill(child, SIGKILL);
        int status = 0;
        // Waiting until the child is gone also means its file locks are released before the
        // archive is opened here.
        ASSERT_EQ(::waitpid(child, &status, 0), child);

        const std::int64_t version = pragmaOf(path, "PRAGMA user_version");
        // Any third number would mean the file was caught between two formats.
        EXPECT_TRUE(version == 2 || version == kArchiveSchemaVersion) << version;
        migrated += version == kArchiveSchemaVersion;
        {
            const Archive left(path, Archive::Mode::ReadOnly);
            // The full list is compared, not just its size, so a half-copied or altered table
            // shows up whichever format was left.
            ASSERT_EQ(left.samples(), expected);
            EXPECT_EQ(left.acknowledgements().size(), 2u);
            EXPECT_EQ(left.alarms().size(), 2u);
        }
        Archive reopened(path);
        EXPECT_EQ(reopened.samples(), expected);
        const IntegrityReport report = reopened.check();
        EXPECT_TRUE(report.ok()) << (report.ok() ? "" : report.problems.front());
    }
    // Which moments the kills hit depends on the machine: nothing to assert
    // on how many finished, only that every one left a whole archive.
    RecordProperty("migrated", migrated);
}

TEST(RoomsMigration, ACopyThatCannotBeWrittenLeavesTheOldFormatAndWritesNothing) {
    TempFolder folder("rooms-migration-blocked");
    const std::string path = copyOfFixture(folder, "archive-format-2.sqlite3");
    // Someone else's file has the copy's name: it is not replaced.
    {
        // Placed before the archive is opened, so the migration meets the name already taken.
        std::FILE* other = std::fopen(folder.path("archive.format-2.sqlite3").c_str(), "w");
        ASSERT_NE(other, nullptr);
        std::fputs("notatki", other);
        std::fclose(other);
    }
    {
        // Opening does not throw: the archive stays readable in its old format, and the refusal
        // comes with the first write.
        Archive archive(path);
        EXPECT_TRUE(archive.migrationNote().empty());
        expectFormat2Contents(archive);
        Acknowledgement added;
        added.initials = "ZN";
        try {
            archive.addAcknowledgement(added);
            // FAIL returns from the test instead of throwing, so the catch below cannot swallow
            // it.
            FAIL() << "written without a copy";
        } catch (const ArchiveError& error) {
            // The message must name the file in the way, which is what the user has to move.
            EXPECT_NE(std::string(error.what()).find("archive.format-2.sqlite3"), std::string::npos)
                << error.what();
        }
        // The refused entry left no trace: still the fixture's two.
        EXPECT_EQ(archive.acknowledgements().size(), 2u);
    }
    EXPECT_EQ(pragmaOf(path, "PRAGMA user_version"), 2);
    EXPECT_EQ(testing_support::bytesOf(folder.path("archive.format-2.sqlite3")), "notatki");
}

TEST(RoomsMigration, AnArchiveOfANewerFormatIsRefusedNamingBothAndLeftAsItIs) {
    TempFolder folder("rooms-newer");
    const std::string path = folder.path("archive.sqlite3");
    { Archive made(path); }
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        // One above the program's own format is enough to stand for any later one; the tables
        // themselves are unchanged, so the refusal can rest on the number alone.
        const std::string newer =
            "PRAGMA user_version=" + std::to_string(kArchiveSchemaVersion + 1);
        ASSERT_EQ(sqlite3_exec(db, newer.c_str(), nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }
    struct stat before {};
    // Taken after sqlite3_close, so the edit above is not counted as a change made by the refused
    // openings.
    ASSERT_EQ(::stat(path.c_str(), &before), 0);
    for (const Archive::Mode mode : {Archive::Mode::ReadWrite, Archive::Mode::ReadOnly}) {
        try {
            const Archive refused(path, mode);
            FAIL() << "opened";
        } catch (const ArchiveError& error) {
            const std::string text = error.what();
            // Both numbers must be in the message: with version n it has to contain "format n" and
            // "format n+1".
            const std::string ours = "format " + std::to_string(kArchiveSchemaVersion);
            const std::string theirs = "format " + std::to_string(kArchiveSchemaVersion + 1);
            EXPECT_NE(text.find(theirs), std::string::npos) << text;
            EXPECT_NE(text.find(ours), std::string::npos) << text;
            EXPECT_NE(text.find(path), std::string::npos) << text;
        }
    }
    struct stat after {};
    ASSERT_EQ(::stat(path.c_str(), &after), 0);
    EXPECT_EQ(after.st_size, before.st_size);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    // Nanoseconds are compared too, because a rewrite within the same second and of the same size
    // would otherwise go unseen.
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_FALSE(std::filesystem::exists(path + "-wal"));
    // The refusal has to come before the step that makes a copy, so none may exist under the newer
    // format's name.
    EXPECT_FALSE(std::filesystem::exists(migrationCopyPath(path, kArchiveSchemaVersion + 1)));
    EXPECT_EQ(pragmaOf(path, "PRAGMA user_version"), kArchiveSchemaVersion + 1);
}

}  // namespace
}  // namespace kalorvis
