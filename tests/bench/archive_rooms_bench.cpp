// A site's archive: eight rooms with ten years each of downloads every 12
// hours (each the recorder's whole memory, so every sample comes with about
// five downloads): the file's size, a year's stats of one room as
// `kalorvis-archive stats` computes them, the list of rooms, the check; and
// the migration of ten years written before rooms.
#include <benchmark/benchmark.h>
#include <sqlite3.h>
#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

#include "archive/analysis.h"
#include "archive/archive.h"
#include "model/wall_time.h"
#include "tests/support/archive_fixtures.h"

namespace {

using namespace kalorvis;
using namespace kalorvis::testing_support;

constexpr int kRooms = 8;
// With ten minutes between samples, 399 rows span 398 * 10 = 3980 minutes, so downloads 720
// minutes apart each bring 72 new samples and repeat 327.
constexpr int kRows = 399;
constexpr int kTenYearsOfDownloads = 10 * 365 * 2;
const WallMinute kStart = *parseIsoMinute("2026-01-01T00:00");

// Temporary directory holding every database of these benchmarks for as long as the object lives.
struct BenchFolder {
    BenchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "rooms-bench-XXXXXX").string();
        // mkdtemp overwrites the X's in place, so it needs the string's own writable buffer; dir
        // is set only once the directory exists.
        if (::mkdtemp(pattern.data()) != nullptr) dir = pattern;
    }
    ~BenchFolder() {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::filesystem::path dir;
};

// Made on first use and removed at program exit, so the files one benchmark leaves are still there
// for the next.
BenchFolder& folder() {
    static BenchFolder instance;
    return instance;
}

// A room's recorder's value for a minute: the same whichever download
// brings it, every room its own level.
std::int16_t valueAt(int room, WallMinute minute) {
    // Depends on nothing but room and minute, so overlapping downloads agree on each shared
    // sample. The two remainders move a value by -10 to +36 around the room's level: room 0 stays
    // within -210..-164 and room 1 within -150..-104, so the 60 between levels keeps rooms from
    // sharing a value.
    return static_cast<std::int16_t>(room * 60 - 200 + (minute / 10) % 37 - (minute / 1440) % 11);
}

// Set by BM_EightRoomsOfTenYears and read by the three benchmarks after it, which skip themselves
// while the path is empty. They therefore depend on its being registered first and not filtered
// out.
std::string sitePath;
std::vector<RoomId> siteRooms;

void BM_EightRoomsOfTenYears(benchmark::State& state) {
    for (auto _ : state) {
        sitePath = (folder().dir / "site.sqlite3").string();
        // A repeated run must start from an empty archive, not add to the file of the run before.
        std::filesystem::remove(sitePath);
        Archive archive(sitePath);
        siteRooms.clear();
        for (int r = 0; r < kRooms; ++r)
            siteRooms.push_back(*archive.roomFor("Pomieszczenie " + std::to_string(r + 1), r == 0));
        for (int k = 1; k <= kTenYearsOfDownloads; ++k) {
            // For k = 1 the download is taken at 12:00 on 2026-01-01 and its first sample lies
            // 3980 minutes earlier, at 17:40 on 2025-12-29.
            const WallMinute taken = kStart + 720 * WallMinute(k);
            const WallMinute first = taken - 10 * (kRows - 1);
            const SampleTime start = timeAtMinutes(first);
            const SampleTime now = timeAtMinutes(taken);
            // Rooms are the inner loop, so the archive receives the downloads in time order with
            // the rooms interleaved, not one room's ten years after another's.
            for (int r = 0; r < kRooms; ++r) {
                std::vector<std::int16_t> values;
                for (int i = 0; i < kRows; ++i) values.push_back(valueAt(r, first + 10 * i));
                const auto transfer =
                    transferFrom(start.month, start.day, start.hour, start.minute, values);
                DownloadContext context = downloadedOn(now.year, now.month, now.day, taken * 60,
                                                       "/dev/ttyUSB" + std::to_string(r));
                context.room = siteRooms[std::size_t(r)];
                archive.addDownload(transfer, rawBytesOf(transfer), context);
            }
        }
        state.counters["samples_per_room"] = double(archive.samples({}, siteRooms[4]).size());
    }
    // Measured after the loop body has closed the archive.
    state.counters["file_MB"] = double(std::filesystem::file_size(sitePath)) / 1e6;
}
BENCHMARK(BM_EightRoomsOfTenYears)->Iterations(1)->Unit(benchmark::kSecond);

// 23:50 is the last ten-minute mark of the year, which gives 365 * 144 = 52,560 sample times, all
// inside the ten years filled from 2026.
const Period kYear2030{*parseIsoMinute("2030-01-01T00:00"), *parseIsoMinute("2030-12-31T23:50")};

// What `kalorvis-archive --room NAME stats --from 2030-01-01 --to 2030-12-31`
// does after opening: the room's samples of the year and their figures.
// Goal: under 0.3 s.
void BM_YearStatsOfOneRoom(benchmark::State& state) {
    if (sitePath.empty()) {
        state.SkipWithError("needs the site's archive");
        return;
    }
    std::size_t count = 0;
    for (auto _ : state) {
        // Opened inside the loop, so each iteration's time includes opening the file.
        const Archive archive(sitePath, Archive::Mode::ReadOnly);
        const RoomId room = siteRooms[4];
        const auto samples = archive.samples(kYear2030, room);
        const PeriodFigures figures =
            periodFigures(samples, kYear2030, knownUntilMinute(archive.lastReceivedUtc(room)));
        count = samples.size();
        benchmark::DoNotOptimize(figures);
    }
    state.counters["samples"] = double(count);
}
BENCHMARK(BM_YearStatsOfOneRoom)->Iterations(10)->Unit(benchmark::kMillisecond);

void BM_RoomsOfTheSite(benchmark::State& state) {
    if (sitePath.empty()) {
        state.SkipWithError("needs the site's archive");
        return;
    }
    // Opened once before the loop, so just the rooms() call is timed.
    const Archive archive(sitePath, Archive::Mode::ReadOnly);
    for (auto _ : state) benchmark::DoNotOptimize(archive.rooms());
}
BENCHMARK(BM_RoomsOfTheSite)->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_CheckTheSite(benchmark::State& state) {
    if (sitePath.empty()) {
        state.SkipWithError("needs the site's archive");
        return;
    }
    const Archive archive(sitePath, Archive::Mode::ReadOnly);
    for (auto _ : state) benchmark::DoNotOptimize(archive.check());
}
BENCHMARK(BM_CheckTheSite)->Iterations(1)->Unit(benchmark::kMillisecond);

// Ten years of one recorder in the layout of format 2 (the fixture's
// tables, filled through SQLite): 7,300 downloads with their raw bytes,
// 525,600 minutes.
std::string format2TenYears() {
    // The static's initialiser runs once, so later calls return the same filled file.
    static const std::string path = [] {
        const std::string made = (folder().dir / "format-2-ten-years.sqlite3").string();
        std::filesystem::copy_file(
            std::filesystem::path(KALORVIS_FIXTURES_DIR) / "archive-format-2.sqlite3", made);
        // The copy can inherit a read-only mode from the fixture, and the SQL below has to write
        // to it.
        std::filesystem::permissions(
            made, std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
        sqlite3* db = nullptr;
        sqlite3_open(made.c_str(), &db);
        const std::string start = std::to_string(kStart);
        // Source n is taken 720 * n minutes after the start. Reading i belongs first to source i /
        // 72 + 1 and last to the one four later, capped at 7300: i = 100 gives 2 and 6, i =
        // 525,599 gives 7300 for both. One transaction spares a commit per statement.
        const std::string fill =
            "BEGIN; DELETE FROM readings; DELETE FROM raw_transfers; DELETE FROM sources;"
            "WITH RECURSIVE k(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM k WHERE n < 7300) "
            "INSERT INTO sources(id, kind, added_at_utc, name, byte_count, sample_count, "
            "first_minute, last_minute, added, same) SELECT n, 0, (" +
            start + " + 720 * n) * 60, '/dev/ttyUSB0', 802, 399, " + start + " + 720 * n - 3980, " +
            start +
            " + 720 * n, 72, 327 FROM k;"
            "INSERT INTO raw_transfers(source_id, bytes) SELECT id, randomblob(802) FROM sources;"
            "WITH RECURSIVE m(i) AS (SELECT 0 UNION ALL SELECT i + 1 FROM m WHERE i < 525599) "
            "INSERT INTO readings(minute, tenths, first_source, last_source) SELECT " +
            start +
            " + 10 * i, 30 + i % 37, min(7300, i / 72 + 1), min(7300, i / 72 + 5) FROM m;"
            "COMMIT;";
        sqlite3_exec(db, fill.c_str(), nullptr, nullptr, nullptr);
        sqlite3_close(db);
        return made;
    }();
    return path;
}

// Opening ten years of format 2 for writing: the copy beside it, then the
// migration in one transaction.
void BM_MigrateTenYearsOfFormat2(benchmark::State& state) {
    // Built before the loop, so filling the source is not timed.
    const std::string source = format2TenYears();
    const std::string path = (folder().dir / "migrated.sqlite3").string();
    for (auto _ : state) {
        state.PauseTiming();
        // Both the migrated file and the copy kept beside it go, so every iteration migrates a
        // fresh format 2 file.
        for (const char* name : {"migrated.sqlite3", "migrated.format-2.sqlite3"})
            std::filesystem::remove(folder().dir / name);
        std::filesystem::copy_file(source, path);
        state.ResumeTiming();
        const Archive archive(path);
        benchmark::DoNotOptimize(archive.migrationNote());
    }
    state.counters["before_MB"] = double(std::filesystem::file_size(source)) / 1e6;
    state.counters["file_MB"] = double(std::filesystem::file_size(path)) / 1e6;
}
BENCHMARK(BM_MigrateTenYearsOfFormat2)->Iterations(3)->Unit(benchmark::kMillisecond);

}  // namespace
