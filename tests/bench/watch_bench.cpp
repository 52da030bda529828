// The figures and the excursions of a year of samples (52,560, one every ten
// minutes), as the archive window, the report and the command line take
// them, and the live watch's cost per reading.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "archive/analysis.h"
#include "model/wall_time.h"
#include "watch/excursions.h"
#include "watch/live_watch.h"

namespace {

using namespace kalorvis;

constexpr int kYearOfSamples = 52560;

// A cold room: a daily swing around 5 °C, the door left open now and then.
std::vector<ArchivedSample> yearOfColdRoom() {
    std::vector<ArchivedSample> samples;
    samples.reserve(kYearOfSamples);
    for (int i = 0; i < kYearOfSamples; ++i) {
        double degrees = 5.0 + 2.5 * std::sin(i * 2 * 3.14159265 / 144.0);
        if (i % 1000 < 6) degrees += 6.0;  // excursions above
        if (i % 3333 < 3) degrees -= 9.0;  // and below
        samples.push_back({10 * static_cast<WallMinute>(i),
                           static_cast<std::int32_t>(std::lround(degrees * 10))});
    }
    return samples;
}

Limits coldRoom() {
    Limits l;
    l.lowerTenths = 0;
    l.upperTenths = 80;
    l.delayMinutes = 20;
    return l;
}

void BM_ExcursionsOfAYear(benchmark::State& state) {
    const auto samples = yearOfColdRoom();
    for (auto _ : state) {
        auto found = findExcursions(samples, coldRoom());
        benchmark::DoNotOptimize(found);
    }
    state.SetItemsProcessed(state.iterations() * kYearOfSamples);
}
BENCHMARK(BM_ExcursionsOfAYear)->Unit(benchmark::kMillisecond);

void BM_TimeOutsideOfAYear(benchmark::State& state) {
    const auto samples = yearOfColdRoom();
    for (auto _ : state) benchmark::DoNotOptimize(timeOutside(samples, coldRoom()));
    state.SetItemsProcessed(state.iterations() * kYearOfSamples);
}
BENCHMARK(BM_TimeOutsideOfAYear)->Unit(benchmark::kMillisecond);

void BM_PeriodFiguresOfAYear(benchmark::State& state) {
    const auto samples = yearOfColdRoom();
    for (auto _ : state) benchmark::DoNotOptimize(periodFigures(samples));
    state.SetItemsProcessed(state.iterations() * kYearOfSamples);
}
BENCHMARK(BM_PeriodFiguresOfAYear)->Unit(benchmark::kMillisecond);

void BM_DailyExtremesOfAYear(benchmark::State& state) {
    const auto samples = yearOfColdRoom();
    for (auto _ : state) benchmark::DoNotOptimize(dailyExtremes(samples));
    state.SetItemsProcessed(state.iterations() * kYearOfSamples);
}
BENCHMARK(BM_DailyExtremesOfAYear)->Unit(benchmark::kMillisecond);

// One live reading every four seconds: what the watch adds to each.
void BM_LiveWatchReading(benchmark::State& state) {
    const auto samples = yearOfColdRoom();
    int events = 0;
    LiveWatch watch(coldRoom(), 5, [&](const AlarmEvent&) { ++events; });
    watch.cyclic(true, 0);
    std::int64_t now = 0;
    std::size_t i = 0;
    for (auto _ : state) {
        now += 4;
        watch.reading(samples[i].tenths, now);
        watch.tick(now);
        i = (i + 1) % samples.size();
    }
    benchmark::DoNotOptimize(events);
}
BENCHMARK(BM_LiveWatchReading);

}  // namespace
