#pragma once

#include "device/device_view.h"
#include "device/line_arbiter.h"
#include "device/log_transfer.h"
#include "model/device_state.h"
#include "platform/clock.h"
#include "platform/locale_info.h"
#include "platform/serial_line.h"

namespace kalorvis {

// The log download once it may use the line: sends the download command,
// collects the transfer from the received-flag events and, only when the
// whole transfer is there, decodes it into the device state and has the
// report rendered into the pane.
class LogDownload {
  public:
    LogDownload(DeviceState& state, SerialLine& line, DeviceView& view, const Clock& clock,
                const LocaleInfo& locale, LineArbiter& arbiter);

    // Sends the download command on a line with nothing else waiting.
    // Throws ComError when the line refuses; no transfer is awaited then.
    void sendCommand();
    // Received-flag event. Outside an awaited download it reads nothing, so
    // a live exchange's bytes stay where they are. A read the line refuses
    // throws ComError; the bytes collected so far are kept for later events.
    void onRxFlag();
    // Forgets a transfer that never came (or stopped coming).
    void giveUp();

  private:
    void finish();

    DeviceState& state_;
    SerialLine& line_;
    DeviceView& view_;
    const Clock& clock_;
    const LocaleInfo& locale_;
    LineArbiter& arbiter_;
    LogTransferAssembler assembler_;
};

}  // namespace kalorvis
