// Opening and saving a 10 MiB report: far beyond a real log's 16 KiB, so any
// per-byte cost in the code-page and line-break passes shows up clearly.
#include <benchmark/benchmark.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "report/report_file.h"
#include "report/report_renderer.h"

namespace {

using namespace kalorvis;

// Times saving and opening a report of about ten mebibytes through the real file functions. Rows
// rendered from one full log are repeated until the pane text is long enough, then written into a
// scratch folder that is removed when the benchmark function returns. Building the text and, for
// opening, the first save stay outside the timed loops.
constexpr std::size_t kReportBytes = 10u * 1024u * 1024u;

// Pane text of about 10 MiB made of real report rows, Polish letters and
// degree signs included.
std::string largePaneText() {
    DeviceState state;
    // Samples fill slots 1 to 399; the terminator sits in slot 400, which SampleEnd names.
    state.StartDay = 6, state.StartMonth = 10, state.LogHour = 9, state.LogMinute = 40;
    for (int e = 1; e < 400; ++e)
        state.Samples[e] = wordToTemperature(static_cast<std::int16_t>(e * 7 - 900));
    state.Samples[400] = wordToTemperature(LogTerminator);
    state.SampleEnd = 400;
    std::string report;
    for (const std::string& line :
         RenderLogReport(state, {2024, 10, 7, 12, 0, 0}, LocaleInfo::polish())) {
        report += line + "\r\n";
    }
    std::string pane;
    // Whole reports are appended, so the text may overshoot by less than one report; the extra
    // room avoids a reallocation.
    pane.reserve(kReportBytes + report.size());
    while (pane.size() < kReportBytes) pane += report;
    return pane;
}

class ScratchFolder {
  public:
    ScratchFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "kalorvis-bench-XXXXXX").string();
        // mkdtemp writes the real name into the pattern itself. On failure path_ stays empty and
        // the destructor removes nothing.
        if (::mkdtemp(pattern.data()) != nullptr) path_ = pattern;
    }
    ~ScratchFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    std::string file(const char* name) const { return path_ + "/" + name; }

  private:
    std::string path_;
};

void BM_SaveReportFile(benchmark::State& state) {
    const std::string pane = largePaneText();
    ScratchFolder folder;
    const std::string file = folder.file("report.txt");
    for (auto _ : state) saveReportFile(file, pane);
    // Throughput counts the bytes on disk, not the pane text's length.
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_SaveReportFile)->Unit(benchmark::kMillisecond);

void BM_OpenReportFile(benchmark::State& state) {
    ScratchFolder folder;
    const std::string file = folder.file("report.txt");
    saveReportFile(file, largePaneText());
    for (auto _ : state) benchmark::DoNotOptimize(openReportFile(file));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                            static_cast<std::int64_t>(std::filesystem::file_size(file)));
}
BENCHMARK(BM_OpenReportFile)->Unit(benchmark::kMillisecond);

}  // namespace
