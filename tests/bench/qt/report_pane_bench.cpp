// Opening and saving a 10 MiB report through the real report pane, on Qt's
// offscreen platform: how long the event loop stands still.
//   build/tests/report_pane_bench
// OpenFileIntoPane times an open as the user waits for it: the file read and
// turned into text, the pane given the text and painted with its beginning.
// Its counters: longest_block_ms, the longest time the event loop stood still
// from the click until the whole text was in; loaded_ms, that whole time.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <algorithm>
#include <string>

#include "app/recorder/report_pane.h"
#include "report/report_file.h"

namespace kalorvis {
namespace {

constexpr std::size_t kTenMebibytes = 10u * 1024u * 1024u;

// Report rows with Polish text and degree signs, as Windows-1250 bytes with
// CR LF line breaks, up to 10 MiB.
std::string tenMebibyteReport() {
    std::string bytes;
    bytes.reserve(kTenMebibytes + 64);
    for (int row = 0; bytes.size() < kTenMebibytes; ++row) {
        bytes += "         " + std::to_string(row / 6 % 24) + "." + std::to_string(row % 6 * 10) +
                 "                 " + std::to_string(row % 40 - 10) + "," +
                 std::to_string(row % 10) + " \xB0" + "C\r\n";
        if (row % 144 == 0)
            bytes +=
                "Data rozpoczecia rejestracji: 6 pa\x9F"
                "dziernik 2024\r\n";
    }
    bytes.resize(kTenMebibytes);
    return bytes;
}

// The report on disk for the whole run.
class ReportOnDisk {
  public:
    ReportOnDisk() : path_(dir_.filePath(QStringLiteral("big.txt")).toStdString()) {
        const std::string bytes = tenMebibyteReport();
        FILE* file = std::fopen(path_.c_str(), "wb");
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    const std::string& path() const { return path_; }

  private:
    QTemporaryDir dir_;
    std::string path_;
};

const ReportOnDisk& report() {
    static const ReportOnDisk onDisk;
    return onDisk;
}

// A shown pane of the main window's size.
struct ShownPane {
    ShownPane() {
        pane.resize(185, 233);
        pane.show();
        QCoreApplication::processEvents();
    }
    // Lets the pane lay out and paint what it was given.
    void paint() {
        QCoreApplication::processEvents();
        pane.viewport()->repaint();
    }
    ReportPane pane;
};

void ReadAndDecodeFile(benchmark::State& state) {
    for (auto _ : state) benchmark::DoNotOptimize(openReportFile(report().path()));
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * kTenMebibytes));
}
BENCHMARK(ReadAndDecodeFile)->Unit(benchmark::kMillisecond)->UseRealTime();

void OpenFileIntoPane(benchmark::State& state) {
    ShownPane shown;
    double longestBlockMs = 0;
    double loadedMs = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        shown.pane.setPaneText(openReportFile(report().path()));
        shown.paint();
        state.PauseTiming();
        qint64 longest = clock.elapsed();
        while (shown.pane.isLoading()) {
            QElapsedTimer turn;
            turn.start();
            QCoreApplication::processEvents();
            longest = std::max(longest, turn.elapsed());
        }
        longestBlockMs += static_cast<double>(longest);
        loadedMs += static_cast<double>(clock.elapsed());
        if (shown.pane.paneText().size() < kTenMebibytes) state.SkipWithError("text lost");
        shown.pane.clearPane();
        shown.paint();
        state.ResumeTiming();
    }
    state.counters["longest_block_ms"] =
        benchmark::Counter(longestBlockMs, benchmark::Counter::kAvgIterations);
    state.counters["loaded_ms"] = benchmark::Counter(loadedMs, benchmark::Counter::kAvgIterations);
}
BENCHMARK(OpenFileIntoPane)->Unit(benchmark::kMillisecond)->UseRealTime();

// The whole text given to the text widget at once, as the pane did before
// it took long texts in by parts: the event loop stands still all along.
void WholeTextIntoWidgetAtOnce(benchmark::State& state) {
    ShownPane shown;
    const QString text = widgetTextFromPaneText(openReportFile(report().path()));
    for (auto _ : state) {
        shown.pane.setPlainText(text);
        shown.paint();
        state.PauseTiming();
        shown.pane.clearPane();
        shown.paint();
        state.ResumeTiming();
    }
}
BENCHMARK(WholeTextIntoWidgetAtOnce)->Unit(benchmark::kMillisecond)->UseRealTime();

// Saving takes the pane's whole text first.
void TakePaneText(benchmark::State& state) {
    ShownPane shown;
    shown.pane.setPaneText(openReportFile(report().path()));
    while (shown.pane.isLoading()) QCoreApplication::processEvents();
    shown.paint();
    for (auto _ : state) benchmark::DoNotOptimize(shown.pane.paneText());
}
BENCHMARK(TakePaneText)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
}  // namespace kalorvis

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
