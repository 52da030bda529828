// The chart of a full log (399 samples, almost three days): reading it back
// from the report pane's text, building the chart's data, and opening the
// chart window with its first picture drawn. Each has to stay far below the
// 1.7 s the serial line takes to carry such a log (804 bytes at 4800 baud),
// so the chart is there as soon as the download could be.
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QPixmap>
#include <cstdio>
#include <cstdlib>

#include "app/recorder/chart_window.h"
#include "app/shared/error_box.h"
#include "report/chart_data.h"
#include "report/report_reader.h"
#include "tests/bench/bench_application.h"
#include "tests/support/cold_room_log.h"

namespace {

using namespace kalorvis;

const std::string& paneText() {
    static const std::string text = testing_support::coldRoomPaneText();
    return text;
}

void BM_ReadFullReport(benchmark::State& state) {
    for (auto _ : state) {
        auto samples = readLogReport(paneText(), ",");
        benchmark::DoNotOptimize(samples);
    }
}
BENCHMARK(BM_ReadFullReport);

void BM_ReadAndBuildChartData(benchmark::State& state) {
    for (auto _ : state) {
        LogChart chart = makeLogChart(readLogReport(paneText(), ","), ",");
        ChartAxis time = timeAxis(chart.minutes.front(), chart.minutes.back(), 12);
        ChartAxis degrees = temperatureAxis(chart.figures.lowest, chart.figures.highest, 10, ",");
        benchmark::DoNotOptimize(chart);
        benchmark::DoNotOptimize(time);
        benchmark::DoNotOptimize(degrees);
    }
}
BENCHMARK(BM_ReadAndBuildChartData);

class IgnoredErrors final : public ErrorBox {
  public:
    void show(const std::string&) override {}
};

// The screen-less platform says on every window shown that it cannot pass
// size hints on; that says nothing about the chart.
void quietAboutSizeHints(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (text.contains(QStringLiteral("propagateSizeHints"))) return;
    std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
}

// One application for the whole run, on the screen-less platform unless
// another is asked for.
QApplication& application() {
    static char name[] = "chart_bench";
    return bench::application(name, quietAboutSizeHints);
}

void BM_OpenChartWindow(benchmark::State& state) {
    application();
    IgnoredErrors errors;
    for (auto _ : state) {
        ChartWindow window(errors, LocaleInfo::polish());
        window.showLog(makeLogChart(readLogReport(paneText(), ","), ","));
        window.show();
        // Drawing the first picture is part of opening it.
        QPixmap picture = window.grab();
        benchmark::DoNotOptimize(picture);
    }
    state.SetLabel("read, build, show and draw");
}
BENCHMARK(BM_OpenChartWindow)->Unit(benchmark::kMillisecond);

}  // namespace
