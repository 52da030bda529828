#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "device/device_view.h"
#include "device/line_arbiter.h"
#include "device/log_transfer.h"
#include "device/recorder_events.h"
#include "model/device_state.h"
#include "platform/serial_line.h"
#include "platform/timer.h"

namespace kalorvis {

// The log download once it may use the line: sends the download command,
// collects the transfer and, only when the whole transfer is there, decodes
// it into the device state and has the report rendered into the pane.
//
// While the transfer is awaited, Timer4 (idle then: the live exchange keeps
// off the line) ticks every kDownloadWatchMs to collect what has arrived, so
// the download ends by itself in one of three ways, each of which hides the
// busy window and leaves the line to the next request:
// - the transfer is whole: the report replaces the pane, LogReady is set;
// - the line fails: its error is thrown once (the caller's error box);
// - the line stays silent for kDownloadSilenceMs: the no-device notice.
// In the last two the sample table, LogReady and the pane keep the old log.
//
// A quiet download (setQuiet before the command) goes the same way on the
// line but shows nothing: the whole transfer goes only to the events'
// logTransferArrived, the state and the pane keep the old log, the busy
// window is never touched, and every way it ends without the log (refused
// command, line failure, silence, abandon) is told to quietDownloadFailed
// instead of the error box or the no-device notice. makeVisible turns it
// into an ordinary download, which then ends as above.
class LogDownload {
  public:
    LogDownload(DeviceState& state, SerialLine& line, Timer& timer4, DeviceView& view,
                RecorderEvents& events, LineArbiter& arbiter);

    // Sends the download command on a line with nothing else waiting and
    // starts the watch. When the line refuses, the download ends there (busy
    // window hidden) and the ComError is rethrown.
    void sendCommand();
    // Received-flag event. Outside an awaited download it reads nothing, so
    // a live exchange's bytes stay where they are.
    void onRxFlag();
    // Timer4's tick while the transfer is awaited.
    void watch();
    // The line failed elsewhere (or is being opened again): the awaited
    // transfer ends quietly, the error being reported by whoever met it.
    void abandon();

    // For the next (or the deferred) download: quiet or not.
    void setQuiet(bool quiet) { quiet_ = quiet; }
    void makeVisible() { quiet_ = false; }
    bool quiet() const { return quiet_; }
    // A quiet download asked for ends before its command went out.
    void failQuietly(QuietDownloadFailure why, const std::string& detail = {});

  private:
    // Reads what has arrived into the transfer; finishes it once whole. A
    // read the line refuses ends the download and rethrows.
    void collect();
    void finish();
    // Ends a download without its log: stops the watch, forgets the partial
    // transfer and hides the busy window (a quiet one reports why instead).
    void end(QuietDownloadFailure why, const std::string& detail = {});
    // The line is free again and Timer4 the live exchange's.
    void stopWatch();

    DeviceState& state_;
    SerialLine& line_;
    Timer& timer4_;
    DeviceView& view_;
    RecorderEvents& events_;
    LineArbiter& arbiter_;
    LogTransferAssembler assembler_;
    std::vector<std::uint8_t> rawBytes_;  // the transfer's bytes as they came
    bool quiet_ = false;
    // Timer4's interval for the live exchange, given back when the watch ends.
    int exchangeIntervalMs_ = kFirstAckWaitMs;
};

}  // namespace kalorvis
