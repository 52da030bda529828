// The archive's costs: importing many saved reports, reading a year back,
// and the file size of ten years of downloads every 12 hours.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/analysis.h"
#include "archive/archive.h"
#include "model/wall_time.h"
#include "report/chart_data.h"
#include "tests/support/archive_fixtures.h"

namespace {

using namespace kalorvis;
using namespace kalorvis::testing_support;

// Times an archive's imports, period reads, opening and check on generated recorder data, and
// reports the file size after a long run of downloads. Sample values depend on the minute alone,
// so overlapping reports and downloads agree wherever they share a minute. The databases live in
// one temporary folder, and the year's archive is built on first use and then reopened by the
// benchmarks that read it. The last two benchmarks read the file whose path
// BM_TenYearsOfDownloadsEvery12Hours leaves in tenYearsPath, so that one has to be registered, and
// run, before them.
constexpr int kRows = 399;

// A folder for this run's archives, removed at exit.
struct BenchFolder {
    BenchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "archive-bench-XXXXXX").string();
        // mkdtemp replaces the six trailing X characters in place, so it needs a writable buffer,
        // and the pattern must end with them. The folder's name is known only after the call
        // succeeds.
        if (::mkdtemp(pattern.data()) != nullptr) dir = pattern;
    }
    ~BenchFolder() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    // Gives a path with no database behind it, so a repeated iteration starts from nothing again.
    // SQLite's -wal and -shm companions go too, because a log left from an earlier database must
    // not sit beside a new one of the same name.
    std::string fresh(const std::string& name) {
        const std::string path = (std::filesystem::path(dir) / name).string();
        std::filesystem::remove(path);
        std::filesystem::remove(path + "-wal");
        std::filesystem::remove(path + "-shm");
        return path;
    }
    std::filesystem::path dir;
};

BenchFolder& folder() {
    // Created on first use and destroyed at normal exit, which is when the folder is removed.
    static BenchFolder instance;
    return instance;
}

// A recorder's value for a minute: the same whichever download brings it.
std::int16_t valueAt(WallMinute minute) {
    // For minutes counted from zero upwards the result lies between 20 (30 + 0 - 10) and 66 (30 +
    // 36 - 0), so the cast to 16 bits loses nothing.
    return static_cast<std::int16_t>(30 + (minute / 10) % 37 - (minute / 1440) % 11);
}

// Set during start-up, in order of definition within this file. kYear2026 is built from it and
// must stay below it.
const WallMinute kStart = *parseIsoMinute("2026-01-01T00:00");

// Saved reports of 399 rows, each starting 48 hours after the one before.
std::vector<std::string> reportsEveryTwoDays(int count) {
    std::vector<std::string> reports;
    for (int i = 0; i < count; ++i) {
        // A report spans 399 * 10 = 3990 minutes, or 66.5 hours, so each one shares its last 111
        // rows with the start of the next (399 - 288). A thousand reports therefore hold 999 * 288
        // + 399 = 288,111 different minutes.
        const WallMinute first = kStart + 2 * kMinutesPerDay * i;
        const SampleTime start = timeAtMinutes(first);
        std::vector<std::int32_t> tenths;
        for (int k = 0; k < kRows; ++k) tenths.push_back(valueAt(first + 10 * k));
        // The start line is day, month number and year: "1 1 2026" for i = 0 and "3 1 2026" for i
        // = 1. The rows begin at 0:00, which matches because whole days are added to a midnight.
        reports.push_back(reportFileBytes(std::to_string(start.day) + " " +
                                              std::to_string(start.month) + " " +
                                              std::to_string(start.year),
                                          reportRows(0, 0, tenths)));
    }
    return reports;
}

const std::vector<std::string>& thousandReports() {
    static const auto reports = reportsEveryTwoDays(1000);
    return reports;
}

void BM_Import1000ReportsOneCallEach(benchmark::State& state) {
    for (auto _ : state) {
        Archive archive(folder().fresh("one-by-one.sqlite3"));
        for (std::size_t i = 0; i < thousandReports().size(); ++i) {
            archive.importReportFile("raport-" + std::to_string(i) + ".txt", thousandReports()[i],
                                     0);
        }
    }
}
BENCHMARK(BM_Import1000ReportsOneCallEach)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_Import1000ReportsInOneCall(benchmark::State& state) {
    for (auto _ : state) {
        Archive archive(folder().fresh("batch.sqlite3"));
        // The same reports under the same names as in the one-by-one benchmark, so the two differ
        // in how many calls carry them.
        std::vector<Archive::ReportFileInput> inputs;
        for (std::size_t i = 0; i < thousandReports().size(); ++i) {
            inputs.push_back({"raport-" + std::to_string(i) + ".txt", thousandReports()[i]});
        }
        benchmark::DoNotOptimize(archive.importReportFiles(inputs, 0));
    }
}
BENCHMARK(BM_Import1000ReportsInOneCall)->Iterations(3)->Unit(benchmark::kMillisecond);

// An archive holding a little more than 2026 (reports every 48 hours).
const std::string& yearArchive() {
    static const std::string path = [] {
        const std::string p = folder().fresh("year.sqlite3");
        Archive archive(p);
        // The last of the 184 reports starts 366 days after kStart, on 2 January 2027, so the rows
        // run past the end of the year and leave no hole inside it.
        const auto reports = reportsEveryTwoDays(184);
        std::vector<Archive::ReportFileInput> inputs;
        for (std::size_t i = 0; i < reports.size(); ++i) {
            inputs.push_back({"raport-" + std::to_string(i) + ".txt", reports[i]});
        }
        archive.importReportFiles(inputs, 0);
        return p;
    }();
    return path;
}

// Ends at the year's last ten-minute mark. The year has 365 * 144 = 52,560 of them.
const Period kYear2026{kStart, *parseIsoMinute("2026-12-31T23:50")};

void BM_SamplesOfAYear(benchmark::State& state) {
    Archive archive(yearArchive(), Archive::Mode::ReadOnly);
    std::size_t count = 0;
    for (auto _ : state) {
        const auto samples = archive.samples(kYear2026);
        count = samples.size();
        benchmark::DoNotOptimize(samples.data());
    }
    state.counters["samples"] = double(count);
}
BENCHMARK(BM_SamplesOfAYear)->Unit(benchmark::kMillisecond);

void BM_ConflictsOfAYear(benchmark::State& state) {
    Archive archive(yearArchive(), Archive::Mode::ReadOnly);
    for (auto _ : state) benchmark::DoNotOptimize(archive.conflicts(kYear2026));
}
BENCHMARK(BM_ConflictsOfAYear)->Unit(benchmark::kMillisecond);

void BM_OpenTheArchive(benchmark::State& state) {
    for (auto _ : state) {
        // Constructed and destroyed in every pass, so closing is timed along with opening and the
        // one query.
        Archive archive(yearArchive());
        benchmark::DoNotOptimize(archive.newestMinute());
    }
}
BENCHMARK(BM_OpenTheArchive)->Unit(benchmark::kMillisecond);

// Ten years of downloads every 12 hours, each the recorder's whole memory
// (399 samples, so every sample comes with about five downloads).
constexpr int kTenYearsOfDownloads = 10 * 365 * 2;

// Empty until the ten-year benchmark has run. The two benchmarks after it take that as the sign
// that there is nothing to open.
std::string tenYearsPath;

void BM_TenYearsOfDownloadsEvery12Hours(benchmark::State& state) {
    for (auto _ : state) {
        tenYearsPath = folder().fresh("ten-years.sqlite3");
        Archive archive(tenYearsPath);
        for (int k = 1; k <= kTenYearsOfDownloads; ++k) {
            // The window moves on by 72 samples per download. For k = 1 it ends at noon on 1
            // January 2026 and starts 3980 minutes earlier, at 17:40 on 29 December 2025. In all,
            // 399 + 7299 * 72 = 525,927 different minutes are covered.
            const WallMinute taken = kStart + 720 * WallMinute(k);
            const WallMinute first = taken - 10 * (kRows - 1);
            const SampleTime start = timeAtMinutes(first);
            const SampleTime now = timeAtMinutes(taken);
            std::vector<std::int16_t> values;
            for (int i = 0; i < kRows; ++i) values.push_back(valueAt(first + 10 * i));
            // The transfer is given a month, day, hour and minute but no year. The year enters
            // only with the download's own date below, which for k = 1 is already 2026 while the
            // start is still in December.
            const auto transfer =
                transferFrom(start.month, start.day, start.hour, start.minute, values);
            archive.addDownload(transfer, rawBytesOf(transfer),
                                downloadedOn(now.year, now.month, now.day, taken * 60));
        }
        // Read inside the loop because the archive lives there, so one full read is part of the
        // measured time.
        state.counters["samples"] = double(archive.samples().size());
    }
    // Taken after the loop body has closed the archive, so it is the size left on disk, in units
    // of a million bytes.
    state.counters["file_MB"] = double(std::filesystem::file_size(tenYearsPath)) / 1e6;
}
BENCHMARK(BM_TenYearsOfDownloadsEvery12Hours)->Iterations(1)->Unit(benchmark::kSecond);

void BM_CheckTenYears(benchmark::State& state) {
    // A filter that leaves out the ten-year benchmark also leaves the path empty. The run is then
    // reported as an error instead of opening an archive with no name.
    if (tenYearsPath.empty()) {
        state.SkipWithError("needs the ten-year archive");
        return;
    }
    Archive archive(tenYearsPath, Archive::Mode::ReadOnly);
    for (auto _ : state) benchmark::DoNotOptimize(archive.check());
}
BENCHMARK(BM_CheckTenYears)->Iterations(2)->Unit(benchmark::kMillisecond);

void BM_SamplesOfTenYears(benchmark::State& state) {
    if (tenYearsPath.empty()) {
        state.SkipWithError("needs the ten-year archive");
        return;
    }
    Archive archive(tenYearsPath, Archive::Mode::ReadOnly);
    for (auto _ : state) benchmark::DoNotOptimize(archive.samples());
}
BENCHMARK(BM_SamplesOfTenYears)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
