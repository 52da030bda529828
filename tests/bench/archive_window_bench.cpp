// The archive window following its archive: a download of 399 samples
// added by another connection to ten years of samples (525,600), then the
// window's look at the archive (figures, lists, chart content) and the
// chart's next picture. Must stay under 50 ms. Also the full reading of the
// same archive when the window opens, for comparison. Run on Qt's
// screen-less platform unless another is asked for.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <QApplication>
#include <filesystem>
#include <string>
#include <vector>

#include "app/archive/archive_access.h"
#include "app/archive/archive_chart_view.h"
#include "app/archive/archive_window.h"
#include "app/shared/error_box.h"
#include "model/wall_time.h"
#include "report/chart_data.h"
#include "tests/bench/bench_application.h"
#include "tests/support/archive_fixtures.h"

namespace {

using namespace kalorvis;
using namespace kalorvis::testing_support;

// Times the archive window against a ten-year database: opening on it, following new downloads,
// and looking when nothing has changed. The tenYears object builds the database once and the
// benchmarks share it, so samples added by the following benchmark are still there for the one
// after it. Each window reads through its own ArchiveAccess, while the downloads are written
// through a separate Archive on the same path. The application must exist before a window is made,
// and access and errors are declared before the window so that they outlive it.
constexpr int kRows = 399;
constexpr int kYears = 10;

class IgnoredErrors final : public ErrorBox {
  public:
    void show(const std::string&) override {}
};

QApplication& application() {
    static char name[] = "archive_window_bench";
    return bench::application(name);
}

std::int32_t valueAt(WallMinute minute) {
    return static_cast<std::int32_t>(30 + (minute / 10) % 37 - (minute / 1440) % 11);
}

const WallMinute kStart = minutesSinceEpoch({2016, 1, 1, 0, 0});

// A saved report per day: its start line and 144 rows.
std::string dayReport(WallMinute day) {
    // The rows run from 0:00 to 23:50, so the next day's report continues ten minutes later, with
    // neither a gap nor an overlap.
    const SampleTime t = timeAtMinutes(day);
    static const char* const months[] = {"styczeń",  "luty",        "marzec",   "kwiecień",
                                         "maj",      "czerwiec",    "lipiec",   "sierpień",
                                         "wrzesień", "październik", "listopad", "grudzień"};
    std::vector<std::int32_t> values;
    for (int i = 0; i < 144; ++i) values.push_back(valueAt(day + 10 * i));
    return reportFileBytes(
        std::to_string(t.day) + " " + months[t.month - 1] + " " + std::to_string(t.year),
        reportRows(0, 0, values));
}

struct TenYears {
    // Builds the whole archive in the constructor. The local Archive is closed when it ends,
    // before any window opens the file.
    TenYears() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "window-bench-XXXXXX").string();
        if (::mkdtemp(pattern.data()) != nullptr) dir = pattern;
        path = (std::filesystem::path(dir) / "archive.sqlite3").string();
        Archive archive(path);
        // Ten years of days as imported reports, a year per transaction.
        for (int year = 0; year < kYears; ++year) {
            std::vector<std::string> bytes;
            // Each year is taken as 365 days, leap years included, so the days stay consecutive
            // but drift from the calendar: the 3650th and last is 28 December 2025.
            for (int d = 0; d < 365; ++d)
                bytes.push_back(dayReport(kStart + (year * 365 + d) * kMinutesPerDay));
            std::vector<Archive::ReportFileInput> files;
            for (std::size_t i = 0; i < bytes.size(); ++i)
                files.push_back(
                    {"dzien-" + std::to_string(year) + "-" + std::to_string(i) + ".txt", bytes[i]});
            archive.importReportFiles(files, 1'700'000'000);
        }
        // Dereferenced without a test because the imports above have just filled the archive.
        newest = *archive.newestMinute();
    }
    ~TenYears() {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
    std::string dir;
    std::string path;
    WallMinute newest = 0;
};

TenYears& tenYears() {
    static TenYears archive;
    return archive;
}

// A download of the recorder's whole memory, its last sample ten minutes
// after the archive's newest.
void downloadAfter(Archive& archive, WallMinute& newest) {
    // With newest = N the first sample falls at N + 10 and the last at N + 3990, so all 399 are
    // new and follow on without a gap.
    const WallMinute last = newest + 10 * kRows;
    const WallMinute first = last - 10 * (kRows - 1);
    const SampleTime start = timeAtMinutes(first);
    const SampleTime now = timeAtMinutes(last);
    std::vector<std::int16_t> values;
    for (int i = 0; i < kRows; ++i)
        values.push_back(static_cast<std::int16_t>(valueAt(first + 10 * i)));
    const auto transfer = transferFrom(start.month, start.day, start.hour, start.minute, values);
    archive.addDownload(transfer, rawBytesOf(transfer),
                        downloadedOn(now.year, now.month, now.day, last * 60));
    // Moves the caller's mark on, so the next call continues where this download ended.
    newest = last;
}

void BM_WindowOpensOnTenYears(benchmark::State& state) {
    application();
    IgnoredErrors errors;
    for (auto _ : state) {
        ArchiveAccess access(tenYears().path);
        ArchiveWindow window(access, errors, LocaleInfo::polish());
        window.reload();
        benchmark::DoNotOptimize(window.figuresText());
    }
    state.SetLabel("reading every sample, figures and lists of a month");
}
BENCHMARK(BM_WindowOpensOnTenYears)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_WindowFollowsADownloadOnTenYears(benchmark::State& state) {
    application();
    IgnoredErrors errors;
    ArchiveAccess access(tenYears().path);
    ArchiveWindow window(access, errors, LocaleInfo::polish());
    window.resize(1100, 640);
    window.reload();
    window.show();
    // Lets the show event and the first painting happen here, so they are not charged to the first
    // measured pass.
    QApplication::processEvents();
    // A second connection, so the window can learn of the download only from the database itself.
    Archive other(tenYears().path);
    WallMinute newest = tenYears().newest;
    std::size_t samples = 0;
    for (auto _ : state) {
        // Writing the download is preparation. The clock runs only for the window's look and the
        // drawing.
        state.PauseTiming();
        downloadAfter(other, newest);
        state.ResumeTiming();
        window.followArchive();
        // repaint draws at once, whereas update would only queue a painting that no event loop
        // here would carry out in time.
        window.chart().repaint();
        samples = window.chart().content().samples.size();
    }
    // Guards the measurement: unless the chart's last sample is the last one written, the times
    // would describe a window that had missed the data.
    if (window.chart().content().samples.back().minute != newest)
        state.SkipWithError("the window did not follow the download");
    state.counters["samples"] = static_cast<double>(samples);
    state.SetLabel("399 new samples: read, lists, figures, chart drawn");
}
BENCHMARK(BM_WindowFollowsADownloadOnTenYears)->Iterations(20)->Unit(benchmark::kMillisecond);

void BM_WindowLooksAtAnUnchangedArchive(benchmark::State& state) {
    application();
    IgnoredErrors errors;
    ArchiveAccess access(tenYears().path);
    ArchiveWindow window(access, errors, LocaleInfo::polish());
    // Brings the window level with the archive first, so the calls below find nothing new.
    window.reload();
    for (auto _ : state) window.followArchive();
    state.SetLabel("the once-a-second question when nothing changed");
}
BENCHMARK(BM_WindowLooksAtAnUnchangedArchive)->Unit(benchmark::kMicrosecond);

// The same download judged by limits the samples cross many times, without
// live alarms and then with one every other day of the ten years (the
// window lists them with the excursions: withLiveAlarms on every change).
// Last: the alarms it adds stay in the archive.
void followJudged(benchmark::State& state, bool liveAlarms) {
    application();
    IgnoredErrors errors;
    if (liveAlarms) {
        Archive archive(tenYears().path);
        // Once, however often the benchmark is repeated.
        if (archive.alarms().empty())
            for (WallMinute day = kStart; day < tenYears().newest; day += 2 * kMinutesPerDay) {
                AlarmRecord alarm;
                alarm.startUtc = (day + 13 * 60 + 3) * 60;
                alarm.endUtc = alarm.startUtc + 25 * 60;
                alarm.extremeTenths = 71;
                alarm.limitTenths = 60;
                archive.addAlarm(alarm);
            }
    }
    ArchiveAccess access(tenYears().path);
    ArchiveWindow window(access, errors, LocaleInfo::polish());
    Limits limits;
    limits.upperTenths = 60;
    window.setLimits(limits);
    window.resize(1100, 640);
    window.reload();
    window.show();
    QApplication::processEvents();
    Archive other(tenYears().path);
    WallMinute newest = window.chart().content().samples.back().minute;
    std::size_t excursions = 0;
    for (auto _ : state) {
        state.PauseTiming();
        downloadAfter(other, newest);
        state.ResumeTiming();
        window.followArchive();
        window.chart().repaint();
        excursions = window.chart().content().excursions.size();
    }
    if (window.chart().content().samples.back().minute != newest)
        state.SkipWithError("the window did not follow the download");
    state.counters["excursions"] = static_cast<double>(excursions);
    state.counters["alarms"] = static_cast<double>(other.alarms().size());
    state.SetLabel("399 new samples, limits crossed: read, judged, drawn");
}
void BM_WindowFollowsADownloadJudgedByLimits(benchmark::State& state) {
    followJudged(state, false);
}
BENCHMARK(BM_WindowFollowsADownloadJudgedByLimits)->Iterations(20)->Unit(benchmark::kMillisecond);
void BM_WindowFollowsADownloadWithLiveAlarms(benchmark::State& state) {
    followJudged(state, true);
}
BENCHMARK(BM_WindowFollowsADownloadWithLiveAlarms)->Iterations(20)->Unit(benchmark::kMillisecond);

}  // namespace
