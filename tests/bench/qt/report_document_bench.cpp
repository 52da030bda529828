// The inspector's report: a week's and a year's PDF made in memory, with the
// file's size as a counter; the site's report of three rooms over a week.
// KALORVIS_REPORT_SAMPLE=FILE also writes the week's report there, and
// KALORVIS_SITE_REPORT_SAMPLE=FILE the site's (the README's pictures are
// made from them).
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "graphics/offscreen_gui.h"
#include "graphics/report_document.h"
#include "graphics/site_report_document.h"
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

void renderSite(benchmark::State& state) {
    const SiteReportData site = testing_support::siteReportFixture(7);
    ReportPdf pdf;
    for (auto _ : state) {
        pdf = renderSiteReportPdf(site);
        benchmark::DoNotOptimize(pdf.bytes.data());
    }
    state.counters["bytes"] = static_cast<double>(pdf.bytes.size());
    state.counters["pages"] = pdf.pages;
}
BENCHMARK(renderSite)->Name("SiteReportPdf/three_rooms_week")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace kalorvis

int main(int argc, char** argv) {
    const kalorvis::OffscreenGui gui;
    if (const char* sample = std::getenv("KALORVIS_REPORT_SAMPLE")) {
        const kalorvis::ReportPdf pdf =
            kalorvis::renderReportPdf(kalorvis::testing_support::reportFixture(7));
        std::ofstream(sample, std::ios::binary) << pdf.bytes;
    }
    if (const char* sample = std::getenv("KALORVIS_SITE_REPORT_SAMPLE")) {
        std::ofstream(sample, std::ios::binary)
            << kalorvis::renderSiteReportPdf(kalorvis::testing_support::siteReportFixture(7)).bytes;
    }
    // KALORVIS_REPORT_LONG_SAMPLE=FILE: the same week with an acknowledgement
    // of a 7,000-character comment and 300-character initials without a
    // space (the README's picture of a long acknowledgement).
    if (const char* sample = std::getenv("KALORVIS_REPORT_LONG_SAMPLE")) {
        kalorvis::ReportData data = kalorvis::testing_support::reportFixture(7);
        std::string comment;
        while (comment.size() < 7000)
            comment +=
                "Po otwarciu drzwi chłodni w czasie dostawy temperatura rosła przez "
                "dwie godziny; leki przeniesiono do lodówki 1, serwis sprawdził "
                "sprężarkę i uszczelkę drzwi. ";
        std::string initials;
        while (initials.size() < 300) initials += "JanKowalskiKierownikZmianyNocnej";
        initials.resize(300);
        data.acknowledgements.back().comment = comment;
        data.acknowledgements.back().initials = initials;
        std::ofstream(sample, std::ios::binary) << kalorvis::renderReportPdf(data).bytes;
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
