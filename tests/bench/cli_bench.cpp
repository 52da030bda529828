// kalorvis-archive export and stats of a year of samples (52,560, one every
// ten minutes of 2025), as a script calls them: opening the archive, reading
// the period and writing the whole output.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "cli/archive_command.h"

namespace kalorvis {
namespace {

// Times the export and stats commands by calling runArchiveCommand in this process, with string
// streams in place of the terminal. A YearArchive fills a temporary database once with a year of
// samples, split into downloads that follow each other without overlap. runCommand prepends the
// archive's path to the command's words, repeats the call and reports the size of the output.
constexpr int kYearSamples = 52560;
constexpr int kPerDownload = 399;

// The archive, made once per run in a temporary folder.
class YearArchive {
  public:
    YearArchive() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "cli-bench-XXXXXX").string();
        // There is no archive to measure without the folder, so the run stops here.
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        folder_ = pattern;
        path_ = (folder_ / "archive.sqlite3").string();
        Archive archive(path_);
        // One context serves all the downloads. A transfer holds no year, and with the local date
        // at 31 December 2025 every start date in 2025 lies on or before it.
        DownloadContext context;
        context.localYear = 2025;
        context.localMonth = 12;
        context.localDay = 31;
        context.port = "/dev/ttyUSB0";
        // Makes 132 downloads. The last begins at sample 52,269 and is cut to 291 by the min
        // below, ending at 23:50 on 31 December.
        for (int first = 0; first < kYearSamples; first += kPerDownload) {
            // Minutes since 1 January 2025, 0:00, of the download's first sample.
            const int minutes = first * 10;
            // For the second download minutes is 3990, so day is 2, meaning 3 January, and the
            // time is 18:30.
            const auto day = static_cast<unsigned>(minutes / 1440);
            const std::chrono::year_month_day date{
                std::chrono::sys_days{std::chrono::year{2025} / 1 / 1} + std::chrono::days{day}};
            LogTransfer transfer;
            transfer.month = static_cast<std::uint8_t>(static_cast<unsigned>(date.month()));
            transfer.day = static_cast<std::uint8_t>(static_cast<unsigned>(date.day()));
            transfer.hour = static_cast<std::uint8_t>(minutes % 1440 / 60);
            transfer.minute = static_cast<std::uint8_t>(minutes % 60);
            for (int k = first; k < std::min(first + kPerDownload, kYearSamples); ++k) {
                // Stays between 29 (40 + 0 - 11) and 51 (40 + 22 - 11), well inside 16 bits.
                transfer.samples.push_back(static_cast<std::int16_t>(40 + (k * 7) % 23 - 11));
            }
            // Each download is stamped 239,400 seconds after the one before. The largest sum,
            // 1,767,051,000, still fits a 32-bit int.
            context.takenAtUtc = 1735689600 + minutes * 60;
            archive.addDownload(transfer, {}, context);
        }
    }
    ~YearArchive() { std::filesystem::remove_all(folder_); }
    const std::string& path() const { return path_; }

  private:
    std::filesystem::path folder_;
    std::string path_;
};

const YearArchive& yearArchive() {
    static const YearArchive archive;
    return archive;
}

void runCommand(benchmark::State& state, const std::vector<std::string>& command) {
    // Asking for the path here builds the archive before the loop, so its making is not timed.
    std::vector<std::string> args{"--archive", yearArchive().path()};
    args.insert(args.end(), command.begin(), command.end());
    std::size_t bytes = 0;
    for (auto _ : state) {
        std::ostringstream out;
        std::ostringstream err;
        // A failed command marks the benchmark as an error, with the command's own message as the
        // reason.
        if (runArchiveCommand(args, out, err) != 0) state.SkipWithError(err.str().c_str());
        bytes = out.str().size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["output_bytes"] = static_cast<double>(bytes);
}

void BM_ExportYear(benchmark::State& state) {
    runCommand(state, {"export"});
}
BENCHMARK(BM_ExportYear)->Unit(benchmark::kMillisecond);

void BM_StatsYear(benchmark::State& state) {
    runCommand(state, {"stats"});
}
BENCHMARK(BM_StatsYear)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kalorvis
