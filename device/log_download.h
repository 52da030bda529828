#pragma once

#include "device/device_view.h"
#include "device/line_arbiter.h"
#include "device/log_transfer.h"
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
class LogDownload {
  public:
    LogDownload(DeviceState& state, SerialLine& line, Timer& timer4, DeviceView& view,
                LineArbiter& arbiter);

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

  private:
    // Reads what has arrived into the transfer; finishes it once whole. A
    // read the line refuses ends the download and rethrows.
    void collect();
    void finish();
    // Ends a download without its log: stops the watch, forgets the partial
    // transfer and hides the busy window.
    void end();
    // The line is free again and Timer4 the live exchange's.
    void stopWatch();

    DeviceState& state_;
    SerialLine& line_;
    Timer& timer4_;
    DeviceView& view_;
    LineArbiter& arbiter_;
    LogTransferAssembler assembler_;
    // Timer4's interval for the live exchange, given back when the watch ends.
    int exchangeIntervalMs_ = kFirstAckWaitMs;
};

}  // namespace kalorvis
