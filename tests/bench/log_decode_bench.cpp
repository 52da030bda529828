// Cost of handling the longest log transfer: collecting its 804 bytes,
// decoding them into the device state and rendering the report.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <span>
#include <vector>

#include "device/log_transfer.h"
#include "model/device_state.h"
#include "platform/locale_info.h"
#include "report/report_renderer.h"

namespace kalorvis {
namespace {

std::vector<std::uint8_t> longestTransfer() {
    std::vector<std::uint8_t> bytes{9, 30, 9, 50};
    for (int k = 0; k < static_cast<int>(kMaxLogSamples); ++k) {
        const auto word = static_cast<std::uint16_t>(150 + k % 200 - 100);
        bytes.push_back(static_cast<std::uint8_t>(word & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(word >> 8));
    }
    bytes.push_back(0xC4);
    bytes.push_back(0x09);
    return bytes;
}

// The bytes as the line hands them over: in reads of up to 256.
void BM_AssembleAndDecode(benchmark::State& run) {
    const auto bytes = longestTransfer();
    DeviceState state;
    LogTransferAssembler assembler;
    for (auto _ : run) {
        assembler.reset();
        for (std::size_t at = 0; at < bytes.size(); at += 256) {
            const std::size_t n = std::min<std::size_t>(256, bytes.size() - at);
            assembler.feed(std::span(bytes).subspan(at, n));
        }
        applyLogTransfer(assembler.transfer(), state);
        benchmark::DoNotOptimize(state.SampleEnd);
    }
    run.SetBytesProcessed(static_cast<std::int64_t>(run.iterations() * bytes.size()));
}
BENCHMARK(BM_AssembleAndDecode);

void BM_AssembleDecodeAndRender(benchmark::State& run) {
    const auto bytes = longestTransfer();
    const LocaleInfo locale = LocaleInfo::polish();
    const LocalDateTime now{2024, 10, 3, 12, 0, 0};
    DeviceState state;
    LogTransferAssembler assembler;
    for (auto _ : run) {
        assembler.reset();
        assembler.feed(bytes);
        applyLogTransfer(assembler.transfer(), state);
        auto lines = RenderLogReport(state, now, locale);
        benchmark::DoNotOptimize(lines.data());
    }
}
BENCHMARK(BM_AssembleDecodeAndRender);

// One byte per feed: the worst case of events arriving byte by byte.
void BM_AssembleByteByByte(benchmark::State& run) {
    const auto bytes = longestTransfer();
    LogTransferAssembler assembler;
    for (auto _ : run) {
        assembler.reset();
        for (std::size_t at = 0; at < bytes.size(); ++at) {
            assembler.feed(std::span(bytes).subspan(at, 1));
        }
        benchmark::DoNotOptimize(assembler.complete());
    }
}
BENCHMARK(BM_AssembleByteByByte);

}  // namespace
}  // namespace kalorvis
