// What a window following the archive asks: whether anything was committed
// since it last looked (by its own connection, another one, another
// process), and which minutes the new sources brought.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include "archive/archive.h"
#include "report/chart_data.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/temp_folder.h"

namespace kalorvis {
namespace {

using namespace testing_support;

// 144 samples ten minutes apart fill the day from 0:00 to 23:50, all worth 40. The transfer is
// given only month and day; the year comes with downloadedOn. Another takenAtUtc makes a second
// download of the same day differ in its time but not in its samples.
void downloadDay(Archive& archive, int day, std::int64_t takenAtUtc = 1'700'000'000) {
    const LogTransfer transfer = transferFrom(3, day, 0, 0, std::vector<std::int16_t>(144, 40));
    archive.addDownload(transfer, rawBytesOf(transfer), downloadedOn(2026, 3, 20, takenAtUtc));
}

TEST(ArchiveVersion, ChangesWithEveryCommitOfAnyoneAndOnlyThen) {
    TempFolder folder("archive-version");
    const std::string path = folder.path("archive.sqlite3");
    // Both connections stay open throughout. The version is asked of watcher alone, so the steps
    // made through other or a child process show whether it notices commits that are not its own.
    Archive watcher(path);
    Archive other(path);
    // The steps share one archive and run in this order, each judged against the version the
    // previous one left. The last step needs day 2 to be there already, from the step of the other
    // connection.
    const struct {
        const char* name;
        std::function<void()> step;
        bool changes;
    } cases[] = {
        {"nothing", [] {}, false},
        {"reading",
         [&] {
             watcher.samples();
             other.downloads();
         },
         false},
        {"own download", [&] { downloadDay(watcher, 1); }, true},
        {"own acknowledgement",
         [&] {
             Acknowledgement a;
             a.initials = "AK";
             watcher.addAcknowledgement(a);
         },
         true},
        {"another connection's download", [&] { downloadDay(other, 2); }, true},
        {"another connection's alarm", [&] { other.addAlarm({}); }, true},
        {"another process's import",
         [&] {
             // The child opens an Archive of its own, because an SQLite connection must not be
             // used across a fork. It leaves through _exit, which runs no destructors, so the
             // connections inherited from the parent are not closed there.
             const pid_t child = ::fork();
             if (child == 0) {
                 int status = 0;
                 // An exception must not escape into the test runner's copy in the child; it
                 // becomes exit status 1, which the parent checks.
                 try {
                     Archive archive(path);
                     archive.importReportFile(
                         "a.txt", reportFileBytes("5 marzec 2026", reportRows(0, 0, {40, 41})),
                         1'700'000'000);
                 } catch (...) {
                     status = 1;
                 }
                 ::_exit(status);
             }
             int status = -1;
             // Waiting makes sure the import is over before the version is asked again. A failed
             // ASSERT here returns from this lambda only, and the loop goes on to its comparison.
             ASSERT_EQ(::waitpid(child, &status, 0), child);
             ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
         },
         true},
        {"a download bringing nothing new still commits",
         [&] { downloadDay(other, 2, 1'700'000'100); }, true},
    };
    ArchiveVersion before = watcher.dataVersion();
    for (const auto& c : cases) {
        c.step();
        const ArchiveVersion after = watcher.dataVersion();
        EXPECT_EQ(after != before, c.changes) << c.name;
        EXPECT_EQ(watcher.dataVersion(), after) << c.name << ": asking changes nothing";
        // Carried forward so that a change is counted for the step that made it and not for the
        // next one as well.
        before = after;
    }
}

// Ids are taken from the archive's answers, not assumed, apart from 0 standing for "before any
// source".
TEST(ArchiveVersion, SourcesSinceGiveTheMinutesTheyBrought) {
    TempFolder folder("archive-sources-since");
    Archive archive(folder.path("archive.sqlite3"));
    EXPECT_EQ(archive.sourcesSince(0).newestId, 0);
    EXPECT_FALSE(archive.sourcesSince(0).firstMinute);
    downloadDay(archive, 10);
    const std::int64_t first = archive.sourcesSince(0).newestId;
    downloadDay(archive, 12);
    archive.importReportFile("a.txt", reportFileBytes("5 marzec 2026", reportRows(6, 0, {40, 41})),
                             1);
    // Downloads and report files share one run of ids, so the download and the import after first
    // end at first + 2.
    const SourcesSince since = archive.sourcesSince(first);
    EXPECT_EQ(since.newestId, first + 2);
    // The range spans the new sources together, whatever their order: it starts at 6:00 on 5
    // March, from the file added last, and ends at 23:50 on 12 March, from the download before it.
    EXPECT_EQ(since.firstMinute, minutesSinceEpoch({2026, 3, 5, 6, 0}));
    EXPECT_EQ(since.lastMinute, minutesSinceEpoch({2026, 3, 12, 23, 50}));
    // Nothing newer: the known id, no minutes.
    const SourcesSince none = archive.sourcesSince(since.newestId);
    EXPECT_EQ(none.newestId, since.newestId);
    EXPECT_FALSE(none.firstMinute);
    EXPECT_FALSE(none.lastMinute);
}

}  // namespace
}  // namespace kalorvis
