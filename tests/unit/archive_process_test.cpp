// Archives under other processes: killed with SIGKILL mid-write, and two
// writing to one file at once.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <random>
#include <string>
#include <thread>

#include "archive/analysis.h"
#include "archive/archive.h"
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
        archive.importReportFile("raport-" + std::to_string(index) + ".txt",
                                 reportFileBytes("1 3 " + std::to_string(year),
                                                 reportRows(9, 0, tenths)),
                                 0);
    }
}

// The source's samples are all there with its values, or none of them.
void expectWholeOrAbsent(const Archive& archive, int index) {
    const WallMinute first =
        *parseIsoMinute(std::to_string(kFirstYear + index) + "-03-01T09:00");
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
            for (int i = 0; i < kSourcesPerRound; ++i) addSource(archive, round * kSourcesPerRound + i);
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

}  // namespace
}  // namespace kalorvis
