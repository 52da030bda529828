#include "device/log_download.h"

#include <array>

#include "device/word_io.h"

namespace kalorvis {

LogDownload::LogDownload(DeviceState& state, SerialLine& line, DeviceView& view, const Clock& clock,
                         const LocaleInfo& locale, LineArbiter& arbiter)
    : state_(state), line_(line), view_(view), clock_(clock), locale_(locale), arbiter_(arbiter) {}

void LogDownload::sendCommand() {
    assembler_.reset();
    // Leftovers of earlier traffic would be taken for the transfer's start.
    if (line_.inputCount() > 0) line_.clear(true, false);
    writeCommand(line_, state_, cmdDownloadLog);
    arbiter_.downloadCommandSent(line_.inputCount());
}

void LogDownload::onRxFlag() {
    if (!arbiter_.downloadAwaited()) return;
    std::array<std::uint8_t, 256> buffer;
    for (;;) {
        const std::size_t count = line_.read(buffer.data(), buffer.size());
        if (count == 0) break;
        arbiter_.noteTransferBytesRead();
        // Bytes after the terminator belong to no transfer: they are dropped
        // with everything else that has arrived by this event.
        assembler_.feed(std::span<const std::uint8_t>(buffer.data(), count));
    }
    if (assembler_.complete()) finish();
}

void LogDownload::giveUp() {
    assembler_.reset();
    arbiter_.downloadEnded();
}

void LogDownload::finish() {
    arbiter_.downloadEnded();
    applyLogTransfer(assembler_.transfer(), state_);
    assembler_.reset();
    view_.showLogReport(state_);
    view_.hideBusyWindow();
    state_.LogReady = true;
}

}  // namespace kalorvis
