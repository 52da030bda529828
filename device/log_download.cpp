#include "device/log_download.h"

#include <array>

#include "device/word_io.h"
#include "platform/com_error.h"
#include "platform/line_failure_text.h"

namespace kalorvis {

LogDownload::LogDownload(DeviceState& state, SerialLine& line, Timer& timer4, DeviceView& view,
                         RecorderEvents& events, LineArbiter& arbiter)
    : state_(state),
      line_(line),
      timer4_(timer4),
      view_(view),
      events_(events),
      arbiter_(arbiter) {}

void LogDownload::sendCommand() {
    assembler_.reset();
    rawBytes_.clear();
    // Leftovers of earlier traffic would be taken for the transfer's start.
    discardLeftovers(line_);
    try {
        writeCommand(line_, state_, cmdDownloadLog);
    } catch (const ComError& e) {
        // No transfer will come: the download ends before it began.
        if (quiet_) {
            failQuietly(QuietDownloadFailure::LineError, lineFailureText(e, line_.portName()));
            return;
        }
        view_.hideBusyWindow();
        throw;
    }
    arbiter_.downloadCommandSent();
    exchangeIntervalMs_ = timer4_.interval();
    timer4_.setInterval(kDownloadWatchMs);
    timer4_.setEnabled(true);
}

void LogDownload::onRxFlag() {
    if (arbiter_.downloadAwaited()) collect();
}

void LogDownload::watch() {
    if (!arbiter_.downloadAwaited()) return;
    collect();
    if (arbiter_.downloadSilent()) {
        const bool quiet = quiet_;
        end(QuietDownloadFailure::Stalled);
        if (!quiet) view_.showNoDeviceNotice();
    }
}

void LogDownload::abandon() {
    if (arbiter_.downloadAwaited()) end(QuietDownloadFailure::LineError);
}

void LogDownload::failQuietly(QuietDownloadFailure why, const std::string& detail) {
    quiet_ = false;
    events_.quietDownloadFailed(why, detail);
}

void LogDownload::collect() {
    std::array<std::uint8_t, 256> buffer;
    try {
        // Reads no further than the terminator's chunk: a device that went
        // away right after the whole log must not cost the log.
        while (!assembler_.complete()) {
            const std::size_t count = line_.read(buffer.data(), buffer.size());
            if (count == 0) break;
            arbiter_.noteTransferBytesRead();
            const std::size_t taken =
                assembler_.feed(std::span<const std::uint8_t>(buffer.data(), count));
            rawBytes_.insert(rawBytes_.end(), buffer.begin(),
                             buffer.begin() + static_cast<std::ptrdiff_t>(taken));
        }
    } catch (const ComError& e) {
        const bool quiet = quiet_;
        end(QuietDownloadFailure::LineError, lineFailureText(e, line_.portName()));
        if (quiet) return;
        throw;
    }
    if (assembler_.complete()) finish();
}

void LogDownload::finish() {
    // Bytes after the terminator belong to no transfer.
    discardLeftovers(line_);
    stopWatch();
    // Handed up (to be kept) before anything of it is shown.
    events_.logTransferArrived(assembler_.transfer(), rawBytes_, quiet_);
    if (!quiet_) {
        applyLogTransfer(assembler_.transfer(), state_);
        view_.showLogReport(state_);
        view_.hideBusyWindow();
        state_.LogReady = true;
    }
    quiet_ = false;
    assembler_.reset();
    rawBytes_.clear();
    // The recorder answered: a notice that said it did not is no longer true.
    view_.hideNoDeviceNotice();
}

void LogDownload::end(QuietDownloadFailure why, const std::string& detail) {
    stopWatch();
    assembler_.reset();
    rawBytes_.clear();
    if (quiet_) {
        failQuietly(why, detail);
    } else {
        view_.hideBusyWindow();
    }
}

void LogDownload::stopWatch() {
    arbiter_.downloadEnded();
    timer4_.setEnabled(false);
    timer4_.setInterval(exchangeIntervalMs_);
}

}  // namespace kalorvis
