// Cost of turning received words into temperatures and their text form, the
// work done for every live reading and every report row.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>
#include <vector>

#include "model/temperature.h"

namespace {

std::vector<std::int16_t> sampleWords() {
    std::vector<std::int16_t> words;
    for (int w = -32768; w <= 32767; w += 97) words.push_back(static_cast<std::int16_t>(w));
    return words;
}

void BM_WordToTemperature(benchmark::State& state) {
    const auto words = sampleWords();
    for (auto _ : state) {
        kalorvis::TempValue sum = 0;
        for (const std::int16_t w : words) sum += kalorvis::wordToTemperature(w);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * words.size()));
}
BENCHMARK(BM_WordToTemperature);

void BM_TemperatureText(benchmark::State& state) {
    const auto words = sampleWords();
    for (auto _ : state) {
        for (const std::int16_t w : words) {
            std::string text = kalorvis::temperatureText(kalorvis::wordToTemperature(w), ",");
            benchmark::DoNotOptimize(text);
        }
    }
    state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * words.size()));
}
BENCHMARK(BM_TemperatureText);

// A full log of 399 samples, as one report renders them.
void BM_TemperatureTextFullLog(benchmark::State& state) {
    std::vector<kalorvis::TempValue> log;
    for (int k = 0; k < 399; ++k)
        log.push_back(
            kalorvis::wordToTemperature(static_cast<std::int16_t>(150 + (k * 37) % 120 - 60)));
    for (auto _ : state) {
        std::size_t length = 0;
        for (const auto v : log) length += kalorvis::temperatureText(v, ",").size();
        benchmark::DoNotOptimize(length);
    }
}
BENCHMARK(BM_TemperatureTextFullLog);

}  // namespace
