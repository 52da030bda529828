#include "tests/support/fake_recorder.h"

#include <algorithm>

#include "model/device_state.h"

namespace kalorvis::testing_support {

std::vector<std::uint8_t> wordBytes(std::int16_t word) {
    const auto bits = static_cast<std::uint16_t>(word);
    return {static_cast<std::uint8_t>(bits & 0xFF), static_cast<std::uint8_t>(bits >> 8)};
}

std::vector<std::uint8_t> logTransferBytes(std::uint8_t month, std::uint8_t day, std::uint8_t hour,
                                           std::uint8_t minute,
                                           const std::vector<std::int16_t>& samples) {
    std::vector<std::uint8_t> bytes{month, day, hour, minute};
    for (const std::int16_t s : samples) {
        const auto w = wordBytes(s);
        bytes.insert(bytes.end(), w.begin(), w.end());
    }
    const auto end = wordBytes(LogTerminator);
    bytes.insert(bytes.end(), end.begin(), end.end());
    return bytes;
}

FakeRecorder::FakeRecorder(VirtualTime& time, FakeSerialLine& line) : time_(time), line_(line) {
    line_.onWrite = [this](std::uint8_t command) { answer(command); };
}

void FakeRecorder::answer(std::uint8_t command) {
    if (!present) return;
    switch (command) {
        case cmdHello:
            send(ackDelayMs, ackReply);
            break;
        case cmdMeasure:
            send(temperatureDelayMs, temperatureReply);
            break;
        case cmdDownloadLog: {
            if (!answersDownload) break;
            if (logChunkBytes == 0) {
                send(logDelayMs, logTransfer);
                break;
            }
            std::int64_t delay = logDelayMs;
            for (std::size_t at = 0; at < logTransfer.size(); at += logChunkBytes) {
                const std::size_t end = std::min(logTransfer.size(), at + logChunkBytes);
                send(delay, {logTransfer.begin() + static_cast<std::ptrdiff_t>(at),
                             logTransfer.begin() + static_cast<std::ptrdiff_t>(end)});
                delay += logChunkSpacingMs;
            }
            break;
        }
        default:
            break;
    }
}

void FakeRecorder::send(std::int64_t delayMs, std::vector<std::uint8_t> bytes) {
    if (bytes.empty()) return;
    time_.after(delayMs, [this, bytes = std::move(bytes)] { line_.deliver(bytes); });
}

}  // namespace kalorvis::testing_support
