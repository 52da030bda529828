// Fuzzes collecting and decoding a log transfer: arbitrary bytes, fed to the
// assembler in arbitrary chunks, then decoded into the device state and
// rendered. The first input byte says how many of the following bytes are
// chunk sizes (cycled); the rest is the line's byte stream.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "device/log_transfer.h"
#include "model/device_state.h"
#include "platform/locale_info.h"
#include "report/report_renderer.h"
#include "tests/fuzz/fuzz_check.h"

namespace {

using namespace kalorvis;

constexpr std::size_t kHeaderBytes = 4;
constexpr TempValue kUntouched = 123456789;  // no word converts to this

// Where a transfer made of these bytes ends: just after the first terminator
// word at an even offset from the fourth byte; none if there is none.
std::optional<std::size_t> expectedLength(std::span<const std::uint8_t> bytes) {
    for (std::size_t k = kHeaderBytes; k + 1 < bytes.size(); k += 2) {
        if (bytes[k] == 0xC4 && bytes[k + 1] == 0x09) return k + 2;
    }
    return std::nullopt;
}

struct Fed {
    LogTransferAssembler assembler;
    std::size_t taken = 0;
};

// Feeds stream in chunks of the given sizes (cycled; 0 counts as 1).
void feedInChunks(Fed& fed, std::span<const std::uint8_t> stream,
                  std::span<const std::uint8_t> sizes) {
    std::size_t pos = 0;
    std::size_t next = 0;
    while (pos < stream.size()) {
        std::size_t size = sizes.empty() ? stream.size() : sizes[next++ % sizes.size()];
        if (size == 0) size = 1;
        if (size > stream.size() - pos) size = stream.size() - pos;
        const bool wasComplete = fed.assembler.complete();
        const std::size_t took = fed.assembler.feed(stream.subspan(pos, size));
        FUZZ_CHECK(took <= size);
        // It stops taking only at the end of the transfer, and takes nothing after.
        if (took < size) FUZZ_CHECK(fed.assembler.complete());
        if (wasComplete) FUZZ_CHECK(took == 0);
        FUZZ_CHECK(fed.assembler.transfer().samples.size() <= kMaxLogSamples);
        fed.taken += took;
        pos += size;
    }
}

bool sameTransfer(const LogTransfer& a, const LogTransfer& b) {
    return a.month == b.month && a.day == b.day && a.hour == b.hour && a.minute == b.minute &&
           a.samples == b.samples && a.droppedSamples == b.droppedSamples;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0) return 0;
    const std::span<const std::uint8_t> input(data, size);
    const std::size_t sizeCount = std::min<std::size_t>(input[0] % 8, size - 1);
    const auto sizes = input.subspan(1, sizeCount);
    const auto stream = input.subspan(1 + sizeCount);

    Fed chunked;
    feedInChunks(chunked, stream, sizes);
    Fed whole;
    feedInChunks(whole, stream, {});

    const std::optional<std::size_t> end = expectedLength(stream);
    const LogTransferAssembler& a = chunked.assembler;
    FUZZ_CHECK(a.complete() == end.has_value());
    FUZZ_CHECK(chunked.taken == (end ? *end : stream.size()));
    FUZZ_CHECK(a.bytesReceived() == chunked.taken);
    FUZZ_CHECK(a.empty() == stream.empty());
    FUZZ_CHECK(whole.assembler.complete() == a.complete());
    FUZZ_CHECK(sameTransfer(whole.assembler.transfer(), a.transfer()));
    if (!end) return 0;

    // The samples are exactly the words between header and terminator.
    const LogTransfer& t = a.transfer();
    const std::size_t words = (*end - kHeaderBytes) / 2 - 1;
    FUZZ_CHECK(t.samples.size() + t.droppedSamples == words);
    FUZZ_CHECK(t.samples.size() == std::min(words, kMaxLogSamples));
    FUZZ_CHECK(t.month == stream[0] && t.day == stream[1] && t.hour == stream[2] &&
               t.minute == stream[3]);
    for (std::size_t i = 0; i < t.samples.size(); ++i) {
        const auto lo = stream[kHeaderBytes + 2 * i];
        const auto hi = stream[kHeaderBytes + 2 * i + 1];
        FUZZ_CHECK(t.samples[i] ==
                   static_cast<std::int16_t>(static_cast<std::uint16_t>(lo | hi << 8)));
    }

    // Decoded into a table that already holds an earlier log.
    DeviceState state;
    for (int entry = SampleTable::kFirst; entry <= SampleTable::kLast; ++entry) {
        state.Samples[entry] = kUntouched;
    }
    applyLogTransfer(t, state);
    FUZZ_CHECK(state.SampleEnd >= 1 && state.SampleEnd <= SampleTable::kLast);
    FUZZ_CHECK(static_cast<std::size_t>(state.SampleEnd) == t.samples.size() + 1);
    FUZZ_CHECK(state.Samples[state.SampleEnd] == wordToTemperature(LogTerminator));
    for (int entry = 1; entry < state.SampleEnd; ++entry) {
        FUZZ_CHECK(state.Samples[entry] ==
                   wordToTemperature(t.samples[static_cast<std::size_t>(entry - 1)]));
    }
    for (int entry = state.SampleEnd + 1; entry <= SampleTable::kLast; ++entry) {
        FUZZ_CHECK(state.Samples[entry] == kUntouched);
    }

    // Any start date and time renders: nine header lines and one row a sample.
    static const LocaleInfo locale = LocaleInfo::polish();
    const auto lines = RenderLogReport(state, LocalDateTime{2024, 10, 7, 12, 0, 0}, locale);
    FUZZ_CHECK(lines.size() == 9 + t.samples.size());
    FUZZ_CHECK(state.SampleIndex == state.SampleEnd);
    return 0;
}
