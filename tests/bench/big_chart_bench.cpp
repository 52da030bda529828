// The charts on many samples: the pane's chart of a 10 MiB report (268,000
// rows) and the archive window's chart on a year (52,560 samples) and on ten
// years (525,600): the first picture, a zoom or pan frame, a pointer move.
// A frame and a pointer move must stay under 16 ms, a first picture under
// 100 ms. Run on Qt's screen-less platform unless another is asked for.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QMouseEvent>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>

#include "app/archive/archive_chart_view.h"
#include "app/recorder/chart_widget.h"
#include "app/recorder/chart_window.h"
#include "app/shared/error_box.h"
#include "archive/analysis.h"
#include "model/wall_time.h"
#include "report/chart_data.h"
#include "report/report_reader.h"
#include "tests/bench/bench_application.h"

namespace {

using namespace kalorvis;

// 10,485,760 bytes. The text builder stops at the first whole row that reaches this, so the text
// ends a little above it and no row is cut.
constexpr std::size_t kTenMebibytes = 10u * 1024u * 1024u;

// Report rows as the pane holds them, up to 10 MiB: each day's 144 rows
// under their own start date, day after day.
const std::string& tenMebibytePaneText() {
    // Built on the first call and kept for the run, so later calls only hand back the reference.
    static const std::string text = [] {
        std::string t;
        // The last pass starts below the limit and may add a date heading and a row, under 128
        // bytes together, so the string never has to grow and copy itself.
        t.reserve(kTenMebibytes + 128);
        for (int row = 0; t.size() < kTenMebibytes; ++row) {
            // Ten-minute rows make 144 a day, so the heading comes before the row for 0.00. Row
            // 145 falls on the second day and reads 0.10 with 15,5: 145 / 6 % 24 is 0, 145 % 6 *
            // 10 is 10, 145 % 40 - 10 is 15 and 145 % 10 is 5.
            if (row % 144 == 0) {
                const SampleTime day = timeAtMinutes(minutesSinceEpoch({2020, 1, 1, 0, 0}) +
                                                     std::int64_t{row / 144} * 24 * 60);
                static const char* const months[] = {
                    "stycznia", "lutego",   "marca",    "kwietnia",     "maja",      "czerwca",
                    "lipca",    "sierpnia", "września", "października", "listopada", "grudnia"};
                t += "Data rozpoczecia rejestracji: \r\n" + std::to_string(day.day) + " " +
                     months[day.month - 1] + " " + std::to_string(day.year) + "\r\n";
            }
            // Minutes need two digits, and 0 * 10 would print a single "0", hence the separate
            // "00".
            t += "         " + std::to_string(row / 6 % 24) + "." +
                 (row % 6 == 0 ? std::string("00") : std::to_string(row % 6 * 10)) +
                 "                 " + std::to_string(row % 40 - 10) + "," +
                 std::to_string(row % 10) + " \u00B0C\r\n";
        }
        return t;
    }();
    return text;
}

// Parsed once and shared. Callers get a const reference, so a benchmark that gives the chart away
// has to copy it first. The "," matches the decimal comma the rows are written with.
const LogChart& bigLog() {
    static const LogChart chart = makeLogChart(readLogReport(tenMebibytePaneText(), ","), ",");
    return chart;
}

class IgnoredErrors final : public ErrorBox {
  public:
    void show(const std::string&) override {}
};

// Drops only messages that contain this one word; other Qt messages still reach stderr, so a real
// warning shows up during a run.
void quietAboutSizeHints(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains(QStringLiteral("propagateSizeHints"))) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

// Has to be called before the first widget is made, as Qt requires. The name is a static, writable
// array because argv takes char* and must stay valid as long as the application does.
QApplication& application() {
    static char name[] = "big_chart_bench";
    return bench::application(name, quietAboutSizeHints);
}

// sendEvent delivers the move before it returns, and repaint draws at once. An update() would wait
// for an event loop, which these benchmarks don't run. No button is held, so this is a hover and
// not a drag.
void movePointer(QWidget& widget, QPointF at) {
    QMouseEvent move(QEvent::MouseMove, at, widget.mapToGlobal(at), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(&widget, &move);
    widget.repaint();
}

// Reading the pane's text and building the chart's data (no drawing).
void BM_PaneChartRead10MiB(benchmark::State& state) {
    for (auto _ : state) {
        LogChart chart = makeLogChart(readLogReport(tenMebibytePaneText(), ","), ",");
        benchmark::DoNotOptimize(chart);
    }
    state.counters["samples"] = static_cast<double>(bigLog().samples.size());
}
BENCHMARK(BM_PaneChartRead10MiB)->Unit(benchmark::kMillisecond);

void BM_PaneChartFirstPaint10MiB(benchmark::State& state) {
    application();
    IgnoredErrors errors;
    for (auto _ : state) {
        state.PauseTiming();
        // Building the window and copying the shared chart stay off the clock; the copy is then
        // moved in.
        ChartWindow window(errors, LocaleInfo::polish());
        LogChart copy = bigLog();
        state.ResumeTiming();
        window.showLog(std::move(copy));
        window.show();
        QPixmap picture = window.grab();
        benchmark::DoNotOptimize(picture);
    }
    state.SetLabel("show and draw, the data built");
}
BENCHMARK(BM_PaneChartFirstPaint10MiB)->Unit(benchmark::kMillisecond);

void BM_PaneChartPointerMove10MiB(benchmark::State& state) {
    application();
    IgnoredErrors errors;
    ChartWindow window(errors, LocaleInfo::polish());
    window.showLog(bigLog());
    window.resize(900, 560);
    window.show();
    ChartWidget& chart = window.chart();
    // Draws the full picture once before the loop, so the first measured move doesn't pay for it.
    chart.repaint();
    const QRectF plot = chart.plotArea();
    double x = plot.left() + 1;
    for (auto _ : state) {
        // Steps 7 pixels right and wraps to the left edge. With a plot from 50 to 800, x goes 58,
        // 65 and so on to 800, then back to 51, so it never leaves the plot.
        x = x + 7 > plot.right() ? plot.left() + 1 : x + 7;
        movePointer(chart, QPointF(x, plot.center().y()));
    }
}
BENCHMARK(BM_PaneChartPointerMove10MiB)->Unit(benchmark::kMillisecond);

// Samples every ten minutes for years, a daily swing and a slow drift, with
// a few holes.
ChartContent archiveContent(int years) {
    ChartContent content;
    const WallMinute start = minutesSinceEpoch({2016, 1, 1, 0, 0});
    // 365 days of 144 samples; leap days are not counted.
    const std::int64_t count = std::int64_t{years} * 52'560;
    content.samples.reserve(static_cast<std::size_t>(count));
    for (std::int64_t i = 0; i < count; ++i) {
        // Skips 99 samples, 19,901 to 19,999, so the neighbours left are 1,000 minutes apart. One
        // year gets two such holes.
        if (i % 20'000 > 19'900) continue;  // a hole of about 16 hours
        // A triangle over the day adds 0 to 9 tenths to 40, and the jitter -2 to 2. At i = 72 that
        // is 40 + 9 + 1 = 50. The rare extra 60 gives 101 at i = 7, above the upper limit of 80.
        const auto tenths =
            static_cast<std::int32_t>(40 + (i % 144 < 72 ? i % 144 : 144 - i % 144) / 8 +
                                      (i * 7919 % 5) - 2 + (i % 50'000 == 7 ? 60 : 0));
        content.samples.push_back({start + i * 10, tenths});
    }
    // Starts at 1 because each sample is compared with the one before. A gap runs from the last
    // sample before a hole to the first one after it.
    for (std::size_t i = 1; i < content.samples.size(); ++i) {
        if (content.samples[i].minute - content.samples[i - 1].minute > 10) {
            content.gaps.push_back({content.samples[i - 1].minute, content.samples[i].minute});
        }
    }
    content.limits.lowerTenths = 20;
    content.limits.upperTenths = 80;
    return content;
}

struct ShownArchive {
    explicit ShownArchive(int years) {
        view.resize(900, 480);
        view.setContent(archiveContent(years));
        // Needs the content set first and at least one sample, since front() and back() on an
        // empty vector are undefined.
        view.showSpan(view.content().samples.front().minute, view.content().samples.back().minute);
        view.show();
    }
    // Members are initialised in declaration order, so this must stay above the view.
    QApplication& app = application();  // before any widget
    ArchiveChartView view;
};

void BM_ArchiveChartFirstPaint(benchmark::State& state) {
    application();
    const ChartContent content = archiveContent(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        state.PauseTiming();
        ArchiveChartView view;
        view.resize(900, 480);
        ChartContent copy = content;
        state.ResumeTiming();
        view.setContent(std::move(copy));
        // Reads the span from the original, as the copy has been moved from.
        view.showSpan(content.samples.front().minute, content.samples.back().minute);
        view.show();
        QPixmap picture = view.grab();
        benchmark::DoNotOptimize(picture);
    }
    state.SetLabel("all of it, the samples loaded");
}
// The arguments are years, read back through state.range(0).
BENCHMARK(BM_ArchiveChartFirstPaint)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_ArchiveChartZoomFrame(benchmark::State& state) {
    ShownArchive shown(static_cast<int>(state.range(0)));
    const double middle = shown.view.plotArea().center().x();
    bool in = true;
    for (auto _ : state) {
        // 0.8 * 1.25 = 1, so the factors cancel over two frames and the zoom doesn't creep to an
        // extreme in a long run.
        shown.view.zoomAt(middle, in ? 0.8 : 1.25);
        shown.view.repaint();
        in = !in;
    }
}
BENCHMARK(BM_ArchiveChartZoomFrame)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_ArchiveChartPanFrame(benchmark::State& state) {
    ShownArchive shown(static_cast<int>(state.range(0)));
    // A month in view, moved a little each frame as a drag moves it.
    const WallMinute from = shown.view.content().samples.front().minute;
    // 43,200 minutes, or 4,320 ten-minute steps.
    shown.view.showSpan(from, from + 30 * 24 * 60);
    double share = 0.02;
    for (auto _ : state) {
        shown.view.panBy(share);
        shown.view.repaint();
        // Turning back each frame keeps the view near its start however many iterations run.
        share = -share;
    }
}
BENCHMARK(BM_ArchiveChartPanFrame)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

void BM_ArchiveChartPointerMove(benchmark::State& state) {
    ShownArchive shown(static_cast<int>(state.range(0)));
    const QRectF plot = shown.view.plotArea();
    double x = plot.left() + 1;
    for (auto _ : state) {
        x = x + 7 > plot.right() ? plot.left() + 1 : x + 7;
        movePointer(shown.view, QPointF(x, plot.center().y()));
    }
}
BENCHMARK(BM_ArchiveChartPointerMove)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

// What a new period costs besides drawing: its gaps and figures.
void BM_ArchivePeriodFigures(benchmark::State& state) {
    const ChartContent content = archiveContent(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        // Works from the samples alone; the gaps already in the content are not used.
        auto gaps = findGaps(content.samples);
        auto figures = periodFigures(content.samples);
        benchmark::DoNotOptimize(gaps);
        benchmark::DoNotOptimize(figures);
    }
}
BENCHMARK(BM_ArchivePeriodFigures)->Arg(1)->Arg(10)->Unit(benchmark::kMillisecond);

}  // namespace
