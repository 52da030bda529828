// Eight rooms' downloads archived at the same moment, by threads of several
// processes, each with its own connection: SQLite lets one writer in at a
// time and the others wait (the busy timeout); nothing is lost and the file
// stays sound.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "archive/analysis.h"
#include "archive/archive.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/temp_folder.h"

namespace kalorvis {
namespace {

using namespace testing_support;

constexpr int kRooms = 8;
constexpr int kProcesses = 4;
// kRooms has to divide evenly by kProcesses: 8 / 4 gives two threads a process, and p * 2 + t
// covers rooms 0 to 7. With a remainder some rooms would get no writer, while the checks at the
// end still expect their samples.
constexpr int kThreadsPerProcess = kRooms / kProcesses;
constexpr int kDays = 6;
constexpr int kSamplesPerDay = 144;

// Nine values a room, with the rooms 40 tenths apart: room 0 has -200 to -192, room 1 has -160 to
// -152. The ranges do not meet, so a sample stored under another room shows up in the comparison.
// Sample 10 of room 3 is 120 - 200 + 1 = -79.
std::int16_t valueOf(int roomIndex, int sample) {
    return static_cast<std::int16_t>(roomIndex * 40 - 200 + sample % 9);
}

// Room index's downloads: one a day from 1 March, each also bringing the
// day before again (the same values), as quiet downloads overlap.
void downloadRoom(const std::string& path, RoomId room, int roomIndex, int gate) {
    // Opened inside the thread, after the fork: an SQLite connection must not be carried into a
    // child process.
    Archive archive(path);
    char byte = 0;
    // No byte is ever written: read blocks until the last write end in any process is closed, then
    // returns 0.
    while (::read(gate, &byte, 1) > 0) {
    }  // every writer starts when the gate closes
    for (int day = 1; day <= kDays; ++day) {
        // Day 3 brings days 2 and 3, samples 144 to 431; day 1 has no day before it to repeat.
        const int firstDay = std::max(1, day - 1);
        std::vector<std::int16_t> values;
        for (int d = firstDay; d <= day; ++d)
            for (int i = 0; i < kSamplesPerDay; ++i)
                values.push_back(valueOf(roomIndex, (d - 1) * kSamplesPerDay + i));
        const LogTransfer transfer = transferFrom(3, firstDay, 0, 0, values);
        DownloadContext context = downloadedOn(2026, 3, day + 1, 1'772'400'000 + day,
                                               "/dev/ttyUSB" + std::to_string(roomIndex));
        context.room = room;
        const MergeCounts counts = archive.addDownload(transfer, rawBytesOf(transfer), context);
        // Repeated days carry equal values, so a conflict or a download kept aside means that
        // rooms were mixed up.
        if (counts.heldAside || counts.conflicting != 0) throw std::runtime_error("not merged");
    }
    AlarmRecord alarm;
    alarm.room = room;
    alarm.startUtc = roomIndex;
    archive.addAlarm(alarm);
}

TEST(EightRooms, DownloadsAtTheSameMomentLoseNothing) {
    TempFolder folder("archive-eight-rooms");
    const std::string path = folder.path("archive.sqlite3");
    std::vector<RoomId> rooms;
    {
        // The scope closes this connection before the first fork.
        Archive archive(path);
        for (int r = 0; r < kRooms; ++r)
            rooms.push_back(*archive.roomFor("Pomieszczenie " + std::to_string(r + 1), r == 0));
    }
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<pid_t> children;
    for (int p = 0; p < kProcesses; ++p) {
        const pid_t child = ::fork();
        if (child == 0) {
            ::close(gate[1]);
            std::atomic<int> failures{0};
            std::vector<std::thread> threads;
            for (int t = 0; t < kThreadsPerProcess; ++t) {
                const int index = p * kThreadsPerProcess + t;
                // index is copied because it is gone after this turn of the loop; what is taken by
                // reference outlives the join below.
                threads.emplace_back([&, index] {
                    try {
                        downloadRoom(path, rooms[std::size_t(index)], index, gate[0]);
                    } catch (...) {
                        ++failures;
                    }
                });
            }
            // After the join the child leaves by _exit, so the test's destructors and gtest's own
            // ending run in the parent alone.
            for (std::thread& thread : threads) thread.join();
            ::_exit(failures == 0 ? 0 : 1);
        }
        children.push_back(child);
    }
    ::close(gate[0]);
    ::close(gate[1]);  // all at once
    for (const pid_t child : children) {
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        // A writer killed by a signal counts as failed too.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a writer failed";
    }

    const Archive archive(path, Archive::Mode::ReadOnly);
    const IntegrityReport report = archive.check();  // SQLite's integrity_check and ours
    EXPECT_TRUE(report.ok()) << (report.ok() ? "" : report.problems.front());
    const WallMinute first = *parseIsoMinute("2026-03-01T00:00");
    for (int r = 0; r < kRooms; ++r) {
        SCOPED_TRACE("room " + std::to_string(r + 1));
        const RoomId room = rooms[std::size_t(r)];
        const auto samples = archive.samples({}, room);
        ASSERT_EQ(samples.size(), std::size_t(kDays * kSamplesPerDay));
        for (std::size_t i = 0; i < samples.size(); ++i) {
            // Exact ten-minute steps from midnight rule out gaps and minutes stored twice.
            ASSERT_EQ(samples[i].minute, first + 10 * WallMinute(i));
            ASSERT_EQ(samples[i].tenths, valueOf(r, int(i)));
        }
        EXPECT_TRUE(archive.conflicts({}, room).empty());
        EXPECT_EQ(archive.downloads(room).size(), std::size_t(kDays));
        ASSERT_EQ(archive.alarms(room).size(), 1u);
        EXPECT_EQ(archive.alarms(room)[0].startUtc, r);
    }
    EXPECT_TRUE(archive.heldDownloads().empty());
}

}  // namespace
}  // namespace kalorvis
