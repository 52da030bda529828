// Archives under other processes: killed with SIGKILL mid-write, two
// writing to one file at once, several connections of one process keeping
// their locks, and a stress run of processes and threads together.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <random>
#include <set>
#include <string>
#include <thread>

#include "archive/analysis.h"
#include "archive/archive.h"
#include "model/wall_time.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/temp_folder.h"

namespace kalorvis {
namespace {

using namespace testing_support;

constexpr int kFirstYear = 2000;
constexpr std::size_t kRows = 399;

// The values of source number index: every source its own year, so that
// what each one brought can be told apart afterwards.
std::vector<std::int16_t> valuesOf(int index) {
    std::vector<std::int16_t> values;
    for (std::size_t k = 0; k < kRows; ++k) {
        values.push_back(static_cast<std::int16_t>((index * 13 + int(k) * 7) % 500 - 100));
    }
    return values;
}

// Even numbers are downloads, odd ones report files; both start on 1 March
// at 9:00 of their year.
void addSource(Archive& archive, int index) {
    const int year = kFirstYear + index;
    const auto values = valuesOf(index);
    if (index % 2 == 0) {
        const auto transfer = transferFrom(3, 1, 9, 0, values);
        archive.addDownload(transfer, rawBytesOf(transfer), downloadedOn(year, 3, 20));
    } else {
        const std::vector<std::int32_t> tenths(values.begin(), values.end());
        archive.importReportFile(
            "raport-" + std::to_string(index) + ".txt",
            reportFileBytes("1 3 " + std::to_string(year), reportRows(9, 0, tenths)), 0);
    }
}

// The source's samples are all there with its values, or none of them.
void expectWholeOrAbsent(const Archive& archive, int index) {
    const WallMinute first = *parseIsoMinute(std::to_string(kFirstYear + index) + "-03-01T09:00");
    const WallMinute last = first + 10 * WallMinute(kRows - 1);
    const auto samples = archive.samples({first, last});
    if (samples.empty()) return;
    ASSERT_EQ(samples.size(), kRows) << "source " << index;
    const auto values = valuesOf(index);
    for (std::size_t k = 0; k < kRows; ++k) {
        EXPECT_EQ(samples[k].tenths, values[k]) << "source " << index << " row " << k;
    }
}

// Runs body in a child process; its exit status 0 means it ended well.
pid_t inChild(const std::function<void()>& body) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        int status = 0;
        try {
            body();
        } catch (...) {
            status = 1;
        }
        ::_exit(status);
    }
    return pid;
}

TEST(KilledWriter, LeavesEverySourceWholeOrAbsent) {
    TempFolder folder("archive-killed");
    const std::string path = folder.path("archive.sqlite3");
    std::mt19937 random(20260316);
    constexpr int kRounds = 8;
    constexpr int kSourcesPerRound = 40;
    for (int round = 0; round < kRounds; ++round) {
        const pid_t child = inChild([&] {
            Archive archive(path);
            for (int i = 0; i < kSourcesPerRound; ++i)
                addSource(archive, round * kSourcesPerRound + i);
        });
        ASSERT_GT(child, 0);
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(5, 400)(random)));
        ::kill(child, SIGKILL);
        int status = 0;
        ::waitpid(child, &status, 0);
    }

    Archive archive(path);
    const IntegrityReport report = archive.check();
    EXPECT_TRUE(report.ok()) << (report.ok() ? "" : report.problems.front());
    std::size_t recorded = 0;
    for (const DownloadRecord& d : archive.downloads()) recorded += std::size_t(d.sampleCount);
    for (const ImportRecord& i : archive.imports()) recorded += std::size_t(i.sampleCount);
    EXPECT_EQ(archive.samples().size(), recorded);  // no sample without its source
    for (int index = 0; index < kRounds * kSourcesPerRound; ++index) {
        expectWholeOrAbsent(archive, index);
    }
    EXPECT_GT(recorded, 0u);
}

TEST(TwoWriters, LoseNothing) {
    TempFolder folder("archive-two");
    const std::string path = folder.path("archive.sqlite3");
    { Archive create(path); }
    constexpr int kEach = 20;
    const std::string sharedFile = reportFileBytes("1 3 2100", reportRows(9, 0, {1, 2, 3}));
    std::vector<pid_t> children;
    for (int writer = 0; writer < 2; ++writer) {
        children.push_back(inChild([&, writer] {
            Archive archive(path);
            for (int i = 0; i < kEach; ++i) {
                addSource(archive, writer * kEach + i);
                archive.importReportFile("wspólny.txt", sharedFile, 0);
                archive.addAcknowledgement({});
            }
        }));
    }
    for (const pid_t child : children) {
        int status = -1;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    Archive archive(path);
    EXPECT_TRUE(archive.check().ok());
    EXPECT_EQ(archive.downloads().size(), std::size_t(kEach));
    EXPECT_EQ(archive.imports().size(), std::size_t(kEach) + 1);  // the shared file once
    EXPECT_EQ(archive.acknowledgements().size(), std::size_t(2 * kEach));
    EXPECT_EQ(archive.samples().size(), 2 * kEach * kRows + 3);
    for (int index = 0; index < 2 * kEach; ++index) expectWholeOrAbsent(archive, index);
}

// Whether another process finds this process's shared lock on the archive
// (the bytes SQLite's unix locking uses for SHARED). A child asks, since
// opening and closing the file here would itself drop our locks.
bool sharedLockSeenByOthers(const std::string& path) {
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
        struct flock probe {};
        probe.l_type = F_WRLCK;
        probe.l_whence = SEEK_SET;
        probe.l_start = 0x40000002;  // SQLite's SHARED_FIRST
        probe.l_len = 510;           // SHARED_SIZE
        const bool locked = fd >= 0 && ::fcntl(fd, F_GETLK, &probe) == 0 && probe.l_type != F_UNLCK;
        ::_exit(locked ? 0 : 1);
    }
    int status = -1;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

TEST(OneProcessSeveralConnections, KeepTheirLocksWhileAnotherProcessWrites) {
    TempFolder folder("archive-locks");
    const std::string path = folder.path("archive.sqlite3");
    Archive first(path);
    addSource(first, 0);
    (void)first.samples();
    ASSERT_TRUE(sharedLockSeenByOthers(path));

    // A second connection opened (the import thread's) and a third opened
    // and closed (a short-lived reader) must leave the first one's lock held.
    Archive second(path);
    (void)second.samples();
    EXPECT_TRUE(sharedLockSeenByOthers(path));
    { Archive third(path, Archive::Mode::ReadOnly); }
    EXPECT_TRUE(sharedLockSeenByOthers(path));

    // Another process writing and closing its connection (a cron download)
    // while both write here: nothing lost, nothing damaged.
    constexpr int kEach = 15;
    const pid_t writer = inChild([&] {
        for (int i = 1; i <= kEach; ++i) {
            Archive archive(path);
            addSource(archive, 100 + i);
        }
    });
    for (int i = 1; i <= kEach; ++i) {
        addSource(i % 2 ? first : second, i);
        (void)first.newestMinute();
    }
    int status = -1;
    ::waitpid(writer, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    const IntegrityReport report = second.check();
    EXPECT_TRUE(report.ok()) << (report.ok() ? "" : report.problems.front());
    EXPECT_EQ(first.samples().size(), std::size_t(2 * kEach + 1) * kRows);
    for (int i = 0; i <= kEach; ++i) expectWholeOrAbsent(first, i);
    for (int i = 101; i <= 100 + kEach; ++i) expectWholeOrAbsent(first, i);
}

// Several processes, each with several threads, each thread opening its own
// connections again and again: downloads, imports and reads on one archive
// for a minute (KALORVIS_STRESS_SECONDS to change it). Every source a writer
// was told is kept must be there whole, and the file must stay sound.
TEST(ProcessesAndThreadsTogether, LoseNothingAndLeaveASoundArchive) {
    TempFolder folder("archive-stress");
    const std::string path = folder.path("archive.sqlite3");
    { Archive create(path); }
    const char* seconds = std::getenv("KALORVIS_STRESS_SECONDS");
    const auto duration = std::chrono::seconds(seconds ? std::atoi(seconds) : 60);
    constexpr int kProcesses = 3;
    constexpr int kThreads = 3;
    constexpr int kPerThread = 400;  // index space of one thread

    std::vector<pid_t> children;
    for (int process = 0; process < kProcesses; ++process) {
        children.push_back(inChild([&, process] {
            const auto until = std::chrono::steady_clock::now() + duration;
            std::atomic<int> failures{0};
            std::vector<std::thread> threads;
            for (int thread = 0; thread < kThreads; ++thread) {
                threads.emplace_back([&, thread] {
                    const int base = (process * kThreads + thread) * kPerThread;
                    std::ofstream kept(path + ".kept-" + std::to_string(base));
                    std::unique_ptr<Archive> held = std::make_unique<Archive>(path);
                    for (int k = 0; k < kPerThread && std::chrono::steady_clock::now() < until;
                         ++k) {
                        try {
                            switch (k % 4) {
                                case 0:  // a reader that comes and goes
                                    (void)Archive(path, Archive::Mode::ReadOnly).newestMinute();
                                    break;
                                case 1:  // the held connection reads a year
                                    (void)held->samples();
                                    break;
                                case 2:  // a fresh connection for one write, then closed
                                    held = std::make_unique<Archive>(path);
                                    break;
                                default:
                                    break;
                            }
                            addSource(*held, base + k);
                            kept << base + k << std::endl;
                        } catch (const std::exception&) {
                            ++failures;
                        }
                    }
                });
            }
            for (auto& t : threads) t.join();
            if (failures > 0) throw std::runtime_error("failures");
        }));
    }
    for (const pid_t child : children) {
        int status = -1;
        ::waitpid(child, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }

    Archive archive(path);
    const IntegrityReport report = archive.check();
    ASSERT_TRUE(report.ok()) << report.problems.front();
    std::set<int> kept;
    for (int base = 0; base < kProcesses * kThreads * kPerThread; base += kPerThread) {
        std::ifstream list(path + ".kept-" + std::to_string(base));
        for (int index; list >> index;) kept.insert(index);
    }
    ASSERT_FALSE(kept.empty());
    EXPECT_EQ(archive.samples().size(), kept.size() * kRows);
    for (const int index : kept) {
        const WallMinute first =
            *parseIsoMinute(std::to_string(kFirstYear + index) + "-03-01T09:00");
        ASSERT_EQ(archive.samples({first, first + 10 * WallMinute(kRows - 1)}).size(), kRows)
            << "source " << index << " was reported kept";
        expectWholeOrAbsent(archive, index);
    }
}

}  // namespace
}  // namespace kalorvis
