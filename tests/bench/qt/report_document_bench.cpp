// The inspector's report: a week's and a year's PDF made in memory, with the
// file's size as a counter. KALORVIS_REPORT_SAMPLE=FILE also writes the
// week's report there (the README's picture is made from it).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>

#include "graphics/offscreen_gui.h"
#include "graphics/report_document.h"
#include "tests/support/report_fixture.h"

namespace kalorvis {
namespace {

void renderDays(benchmark::State& state) {
    const ReportData data = testing_support::reportFixture(static_cast<int>(state.range(0)));
    ReportPdf pdf;
    for (auto _ : state) {
        pdf = renderReportPdf(data);
        benchmark::DoNotOptimize(pdf.bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(pdf.bytes.size());
    state.counters["pages"] = pdf.pages;
}
BENCHMARK(renderDays)->Name("ReportPdf/days")->Arg(7)->Arg(365)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kalorvis

int main(int argc, char** argv) {
    const kalorvis::OffscreenGui gui;
    if (const char* sample = std::getenv("KALORVIS_REPORT_SAMPLE")) {
        const kalorvis::ReportPdf pdf =
            kalorvis::renderReportPdf(kalorvis::testing_support::reportFixture(7));
        std::ofstream(sample, std::ios::binary) << pdf.bytes;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
