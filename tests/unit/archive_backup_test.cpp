// The archive's copy: consistent while another process writes, written whole
// or not at all, never over a file that is not an earlier copy; the daily
// copies and their schedule; no side files left beside an archive only read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include "archive/archive.h"
#include "archive/archive_backup.h"
#include "archive/backup_schedule.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/temp_folder.h"

namespace kalorvis {
namespace {

using namespace testing_support;

// Numbers the downloads from first to first + count - 1, so a later call has to go on where the
// last one stopped: (0, 5) fills the years 1990 to 1994 and (5, 40) goes on with 1995 to 2034.
void addDownloads(Archive& archive, int first, int count) {
    for (int i = first; i < first + count; ++i) {
        // Every download its own year: each one adds 399 new samples.
        const auto transfer =
            transferFrom(3, 1, 9, 0, std::vector<std::int16_t>(399, std::int16_t(i % 300)));
        archive.addDownload(transfer, rawBytesOf(transfer), downloadedOn(1990 + i, 3, 30));
    }
}

// True for a folder as well as for a file; a path that stat cannot reach counts as missing.
bool exists(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0;
}

// A file's bytes; "" for a folder or nothing.
std::string contentOf(const std::string& path) {
    return std::filesystem::is_regular_file(path) ? bytesOf(path) : std::string();
}

// A set makes listings comparable whatever order the folder is read in, and comparing whole sets
// shows added files as well as lost ones.
std::set<std::string> namesIn(const TempFolder& folder) {
    std::set<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(folder.dir()))
        names.insert(entry.path().filename().string());
    return names;
}

TEST(ArchiveBackup, IsWholeAndConsistentWhileAnotherProcessWrites) {
    TempFolder folder("archive-backup");
    const std::string path = folder.path("archive.sqlite3");
    {
        // Closed again before fork(), because an open SQLite connection must not be carried into a
        // child process.
        Archive archive(path);
        addDownloads(archive, 0, 5);
    }
    constexpr int kWritten = 40;
    const pid_t child = ::fork();
    if (child == 0) {
        int status = 0;
        // The child must not leave this block by an exception or a return: it would go on as a
        // second test run, and its copy of TempFolder would delete the folder the parent is using.
        // Failure is passed on as exit status 1, and _exit runs no destructors.
        try {
            Archive archive(path);
            addDownloads(archive, 5, kWritten);
        } catch (...) {
            status = 1;
        }
        ::_exit(status);
    }
    ASSERT_GT(child, 0);
    std::size_t lastCount = 0;
    // The copies are made while the child may still be writing, and the test does not depend on
    // how far it has come.
    for (int round = 0; round < 6; ++round) {
        const std::string copy = folder.path("kopia-" + std::to_string(round) + ".sqlite3");
        {
            const Archive archive(path, Archive::Mode::ReadOnly);
            archive.backupTo(copy);
        }
        // One file: nothing beside it, and it reads as a sound archive of
        // whole downloads only.
        EXPECT_FALSE(exists(copy + "-wal"));
        EXPECT_FALSE(exists(copy + "-journal"));
        const Archive restored(copy, Archive::Mode::ReadOnly);
        const IntegrityReport report = restored.check();
        EXPECT_TRUE(report.ok()) << (report.ok() ? "" : report.problems.front());
        const std::size_t downloads = restored.downloads().size();
        // A copy that caught half a download would break this product: 7 downloads, for example,
        // need exactly 2793 samples.
        EXPECT_EQ(restored.samples().size(), downloads * 399);
        // The writer just adds, so a later copy may hold as many downloads as the one before but
        // not fewer.
        EXPECT_GE(downloads, lastCount);
        lastCount = downloads;
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal fails the first half, one that met an exception the second.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const std::string last = folder.path("kopia-ostatnia.sqlite3");
    Archive(path, Archive::Mode::ReadOnly).backupTo(last);
    // The child has ended by now, so the number is fixed: 5 from before the fork and 40 from the
    // child.
    EXPECT_EQ(Archive(last, Archive::Mode::ReadOnly).downloads().size(), 5u + kWritten);
}

TEST(ArchiveBackup, ReplacesOnlyAnEarlierCopyAndLeavesNothingHalfMade) {
    TempFolder folder("archive-backup-target");
    const std::string path = folder.path("archive.sqlite3");
    Archive archive(path);
    addDownloads(archive, 0, 2);
    const std::string earlier = folder.path("kopia.sqlite3");
    // This copy holds 2 downloads and the archive gets a third afterwards, so a count of 3 below
    // proves that the file was really replaced.
    archive.backupTo(earlier);
    addDownloads(archive, 2, 1);

    const std::string foreign = folder.path("notatki.txt");
    std::ofstream(foreign) << "zakupy\n";
    std::filesystem::create_directory(folder.path("folder"));
    struct Case {
        const char* name;
        std::string target;
        const char* refusal;  // nullptr: written
    };
    const Case cases[] = {
        {"an earlier copy is replaced", earlier, nullptr},
        {"a new name is written", folder.path("nowa.sqlite3"), nullptr},
        {"another file stays", foreign, "nie jest kopią archiwum"},
        {"the archive itself stays", path, "samo archiwum"},
        {"a folder stays", folder.path("folder"), "nie jest zwykły plik"},
        {"a missing folder", folder.path("brak/kopia.sqlite3"), "nie ma takiego folderu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken before the attempt, so that a refused copy can be shown to have changed neither
        // the target nor the folder.
        const std::string before = contentOf(c.target);
        const auto namesBefore = namesIn(folder);
        try {
            archive.backupTo(c.target);
            // Reached when the copy was written, so a case that expects a refusal fails here; the
            // catch block fails in turn when a case that should be written was refused.
            EXPECT_EQ(c.refusal, nullptr);
            EXPECT_EQ(Archive(c.target, Archive::Mode::ReadOnly).downloads().size(), 3u);
        } catch (const ArchiveError& e) {
            ASSERT_NE(c.refusal, nullptr) << e.what();
            const std::string text = e.what();
            EXPECT_TRUE(text.starts_with("Nie zapisano kopii archiwum " + c.target + ": ")) << text;
            EXPECT_NE(text.find(c.refusal), std::string::npos) << text;
            EXPECT_EQ(contentOf(c.target), before);
            EXPECT_EQ(namesIn(folder), namesBefore);  // no temporary left behind
        }
    }
    // The archive was itself one of the targets, so its content is checked once more after the
    // refusals.
    EXPECT_EQ(archive.downloads().size(), 3u);
    EXPECT_TRUE(archive.check().ok());
}

TEST(DailyBackup, NamesAreDatesAndOnlyTheyAreEverRemoved) {
    EXPECT_EQ(dailyBackupName(2026, 3, 9), "kalorvis-archiwum-2026-03-09.sqlite3");
    struct Name {
        const char* name;
        bool daily;
    };
    // A name must match as a whole and hold a real date. 29 February passes in 2024, a leap year,
    // and fails in 2026; month 13, a month of one digit, and text before or after the pattern fail
    // too.
    for (const Name n : {Name{"kalorvis-archiwum-2026-03-09.sqlite3", true},
                         Name{"kalorvis-archiwum-2024-02-29.sqlite3", true},
                         Name{"kalorvis-archiwum-2026-02-29.sqlite3", false},
                         Name{"kalorvis-archiwum-2026-13-01.sqlite3", false},
                         Name{"kalorvis-archiwum-2026-3-09.sqlite3", false},
                         Name{"kalorvis-archiwum-2026-03-09.sqlite3.kopia-Ab12Cd", false},
                         Name{"kalorvis-archiwum-2026-03-09.sqlite3-wal", false},
                         Name{"archiwum-2026-03-09.sqlite3", false}}) {
        EXPECT_EQ(dailyBackupDay(n.name).has_value(), n.daily) << n.name;
    }
    // Days are counted from 1 January 1970 as day 0.
    EXPECT_EQ(*dailyBackupDay("kalorvis-archiwum-1970-01-02.sqlite3"), 1);

    const std::vector<std::string> names = {"kalorvis-archiwum-2026-03-09.sqlite3", "zdjęcie.jpg",
                                            "kalorvis-archiwum-2025-12-31.sqlite3",
                                            "kalorvis-archiwum-2026-03-10.sqlite3",
                                            "kalorvis-archiwum-2026-01-15.sqlite3"};
    // Four of the five names are daily copies. Keeping 2 leaves those of 9 and 10 March and gives
    // the older two, oldest first; the picture is neither counted nor offered for removal.
    EXPECT_EQ(dailyBackupsToRemove(names, 2),
              (std::vector<std::string>{"kalorvis-archiwum-2025-12-31.sqlite3",
                                        "kalorvis-archiwum-2026-01-15.sqlite3"}));
    // Keeping more copies than there are must give an empty list.
    EXPECT_TRUE(dailyBackupsToRemove(names, 7).empty());
}

TEST(DailyBackup, WritesTodaysCopyAndKeepsTheNewest) {
    TempFolder home("archive-daily");
    Archive archive(home.path("archive.sqlite3"));
    addDownloads(archive, 0, 1);
    // The copies get a folder apart from the archive, so the full listing below holds nothing but
    // copies and the planted note.
    TempFolder stick("archive-stick");
    for (const char* day : {"2026-03-01", "2026-03-02", "2026-03-03", "2026-03-04"})
        archive.backupTo(stick.path(std::string("kalorvis-archiwum-") + day + ".sqlite3"));
    std::ofstream(stick.path("kalorvis-archiwum-notatki.txt")) << "moje\n";

    // The last argument is the number of copies to keep. Today's makes five, so with 3 kept the
    // copies of 1 and 2 March go. The note shares the beginning of the name but has no date, and
    // stays.
    const DailyBackupResult result = makeDailyBackup(archive, stick.dir().string(), 2026, 3, 5, 3);
    EXPECT_EQ(result.file, stick.path("kalorvis-archiwum-2026-03-05.sqlite3"));
    EXPECT_EQ(result.removed, (std::vector<std::string>{"kalorvis-archiwum-2026-03-01.sqlite3",
                                                        "kalorvis-archiwum-2026-03-02.sqlite3"}));
    EXPECT_EQ(namesIn(stick),
              (std::set<std::string>{
                  "kalorvis-archiwum-2026-03-03.sqlite3", "kalorvis-archiwum-2026-03-04.sqlite3",
                  "kalorvis-archiwum-2026-03-05.sqlite3", "kalorvis-archiwum-notatki.txt"}));
    EXPECT_TRUE(Archive(result.file, Archive::Mode::ReadOnly).check().ok());

    // The same day again replaces its copy.
    addDownloads(archive, 1, 1);
    // The archive has two downloads now and the first copy of this day had one, so the count below
    // tells the two apart.
    makeDailyBackup(archive, stick.dir().string(), 2026, 3, 5, 3);
    EXPECT_EQ(Archive(result.file, Archive::Mode::ReadOnly).downloads().size(), 2u);

    // The folder is deliberately not created: a stick that is not plugged in must give an error,
    // not a new folder in its place.
    const std::string unplugged = stick.path("PENDRIVE");
    try {
        makeDailyBackup(archive, unplugged, 2026, 3, 6, 3);
        ADD_FAILURE() << "a missing folder was written";
    } catch (const ArchiveError& e) {
        EXPECT_EQ(std::string(e.what()),
                  "Nie zapisano kopii archiwum " + unplugged + ": nie ma takiego folderu.");
    }
    EXPECT_FALSE(exists(unplugged));
}

// Sets a file's modification time minutesAgo minutes back.
void age(const std::string& path, int minutesAgo) {
    struct timespec times[2]{};
    ::clock_gettime(CLOCK_REALTIME, &times[0]);
    // Both times get the same value; times[0] is the access time and times[1] the modification
    // time.
    times[0].tv_sec -= minutesAgo * 60;
    times[1] = times[0];
    // An ASSERT leaves just this function, not the test that called it, and it compiles here
    // because the function returns void.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

// A copy killed mid-copy leaves its temporary beside the copies; the next
// copy removes such leftovers of its own naming once they are older than any
// copy runs, and nothing else.
TEST(DailyBackup, NextCopyRemovesStaleTemporariesOfItsOwnNamingOnly) {
    TempFolder home("archive-stale");
    Archive archive(home.path("archive.sqlite3"));
    addDownloads(archive, 0, 1);
    TempFolder stick("archive-stale-stick");
    // The second flag is for the plain copy that follows, so what the daily copy removed is
    // already gone by then.
    struct Leftover {
        const char* name;
        int minutesAgo;
        bool removedByDaily;  // by the next daily copy
        bool removedByPlain;  // by the next copy to "moja.sqlite3"
    };
    // A leftover is a copy's name, ".kopia-" and six letters or digits, with "-journal" allowed
    // after it. The rows that stay break one part of this: four characters, a punctuation mark,
    // month 13, an extra ending, a foreign name, or an age of 5 or 10 minutes where 90 is old
    // enough.
    const Leftover leftovers[] = {
        {"kalorvis-archiwum-2026-03-04.sqlite3.kopia-Ab12Cd", 90, true, false},
        {"kalorvis-archiwum-2026-03-04.sqlite3.kopia-Ab12Cd-journal", 90, true, false},
        {"kalorvis-archiwum-2026-03-05.sqlite3.kopia-zz9900", 24 * 60, true, false},
        {"kalorvis-archiwum-2026-03-05.sqlite3.kopia-Qw12Er", 10, false, false},  // may be running
        {"moja.sqlite3.kopia-Xy34Zw", 90, false, true},
        {"moja.sqlite3.kopia-Xy34Zv", 5, false, false},
        {"inna.sqlite3.kopia-Xy34Zw", 90, false, false},
        {"raport.txt.kopia-Ab12Cd", 90, false, false},
        {"kalorvis-archiwum-2026-03-04.sqlite3.kopia-Ab12", 90, false, false},
        {"kalorvis-archiwum-2026-03-04.sqlite3.kopia-Ab12C!", 90, false, false},
        {"kalorvis-archiwum-2026-13-04.sqlite3.kopia-Ab12Cd", 90, false, false},
        {"kalorvis-archiwum-2026-03-04.sqlite3.kopia-Ab12Cd.txt", 90, false, false},
    };
    const auto plantAll = [&] {
        for (const Leftover& l : leftovers) {
            std::ofstream(stick.path(l.name)) << "połowa kopii";
            // Ageing has to follow the writing, which would set the modification time to now
            // again.
            age(stick.path(l.name), l.minutesAgo);
        }
        // A folder of the same naming is not a file of ours.
        std::filesystem::create_directory(
            stick.path("kalorvis-archiwum-2026-03-03.sqlite3.kopia-Folder"));
        // Made as old as the stale files, so that its age cannot be the reason why it stays.
        age(stick.path("kalorvis-archiwum-2026-03-03.sqlite3.kopia-Folder"), 90);
    };
    plantAll();

    // A daily copy clears up after the daily copies of other days too: the one for 5 March also
    // removes the leftovers of 4 March.
    makeDailyBackup(archive, stick.dir().string(), 2026, 3, 5, 3);
    std::set<std::string> names = namesIn(stick);
    for (const Leftover& l : leftovers)
        EXPECT_EQ(names.count(l.name), l.removedByDaily ? 0u : 1u) << l.name;
    EXPECT_EQ(names.count("kalorvis-archiwum-2026-03-05.sqlite3"), 1u);
    EXPECT_EQ(names.count("kalorvis-archiwum-2026-03-03.sqlite3.kopia-Folder"), 1u);

    // A copy to a chosen name clears up for that name alone, so the stale leftover of
    // "inna.sqlite3" stays.
    archive.backupTo(stick.path("moja.sqlite3"));
    names = namesIn(stick);
    for (const Leftover& l : leftovers)
        EXPECT_EQ(names.count(l.name), l.removedByDaily || l.removedByPlain ? 0u : 1u) << l.name;
    EXPECT_TRUE(Archive(stick.path("moja.sqlite3"), Archive::Mode::ReadOnly).check().ok());
}

TEST(BackupSchedule, DailyAfterTheFirstCopyAndHourlyAfterAFailure) {
    constexpr std::int64_t kDay = BackupSchedule::kDaySeconds;
    const std::int64_t monday = 20'000 * kDay;  // a midnight
    BackupSchedule schedule;
    // Starting sets the time from which the first copy is due, but nothing is due until the
    // schedule is switched on.
    schedule.start(monday + 9 * 3600);
    EXPECT_FALSE(schedule.nextDue()) << "no folder";
    schedule.setOn(true);
    EXPECT_EQ(schedule.nextDue(), monday + 9 * 3600);  // at once
    schedule.failed(monday + 9 * 3600);
    // A failure at 9:00 is tried again at 10:00.
    EXPECT_EQ(schedule.nextDue(), monday + 10 * 3600);
    schedule.succeeded(monday + 10 * 3600 + 5);
    // The next copy is due at midnight and not 24 hours after the last one, so a copy made at
    // 10:00:05 does not push the following days later.
    EXPECT_EQ(schedule.nextDue(), monday + kDay);  // the next midnight
    schedule.succeeded(monday + kDay + 2);
    EXPECT_EQ(schedule.nextDue(), monday + 2 * kDay);
    schedule.failed(monday + 2 * kDay + 23 * 3600 + 1800);
    // The hour after a failure runs across midnight: 23:30 gives 0:30 on the next day, not the
    // midnight in between.
    EXPECT_EQ(schedule.nextDue(), monday + 3 * kDay + 1800);
    schedule.setOn(false);
    EXPECT_FALSE(schedule.nextDue());
}

// Opening an archive only to read it leaves no -wal or -shm beside it that
// was not there, while another connection still sees the writer's commits.
TEST(ReadOnlyArchive, LeavesNoSideFilesBehind) {
    TempFolder folder("archive-side-files");
    const std::string path = folder.path("archive.sqlite3");
    {
        Archive archive(path);
        addDownloads(archive, 0, 1);
    }
    // Fixes the starting point: a side file left by the writer would otherwise be blamed on the
    // readings below.
    ASSERT_FALSE(exists(path + "-wal"));
    struct Opening {
        const char* name;
        mode_t permissions;
        Archive::Mode mode;
    };
    // Covers a restriction by the mode, by the file's permissions, and by both; a file without
    // write permission must open for reading even when ReadWrite is asked for.
    for (const Opening o : {Opening{"read-only mode", 0644, Archive::Mode::ReadOnly},
                            Opening{"read-only file", 0444, Archive::Mode::ReadWrite},
                            Opening{"read-only file and mode", 0444, Archive::Mode::ReadOnly}}) {
        SCOPED_TRACE(o.name);
        ::chmod(path.c_str(), o.permissions);
        {
            // The archive is closed at the end of this block, before the checks for side files.
            const Archive archive(path, o.mode);
            EXPECT_EQ(archive.samples().size(), 399u);
            EXPECT_TRUE(archive.check().ok());
        }
        EXPECT_FALSE(exists(path + "-wal"));
        EXPECT_FALSE(exists(path + "-shm"));
    }
    ::chmod(path.c_str(), 0644);

    // Read-only mode beside a writer: the writer's later commits are seen,
    // and once both are closed nothing is left beside the file.
    {
        Archive writer(path);
        // Declared after the writer and therefore closed before it. In SQLite the last connection
        // to close clears away the write-ahead log, and here that is the writer.
        const Archive reader(path, Archive::Mode::ReadOnly);
        EXPECT_EQ(reader.downloads().size(), 1u);
        addDownloads(writer, 1, 1);
        // The same open reader counted 1 before, so it must not hold on to the state it first saw.
        EXPECT_EQ(reader.downloads().size(), 2u);
        EXPECT_EQ(reader.samples().size(), 2u * 399);
    }
    EXPECT_FALSE(exists(path + "-wal"));
    EXPECT_FALSE(exists(path + "-shm"));
}

}  // namespace
}  // namespace kalorvis
