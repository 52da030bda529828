#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "device/log_transfer.h"
#include "model/device_state.h"

namespace kalorvis {

// Why a quiet log download ended without its log.
enum class QuietDownloadFailure {
    NoRecorder,  // no recorder known to answer: nothing was sent
    Stalled,     // the line stayed silent for kDownloadSilenceMs
    LineError,   // the line refused the command or failed under the transfer
};

// What the device logic shows on screen. The Qt main window implements it;
// tests record the calls. Texts are UTF-8.
class DeviceView {
  public:
    virtual ~DeviceView() = default;
    // Wysw: the temperature text display.
    virtual void setTemperatureText(const std::string& text) = 0;
    // Meter: the needle position in whole degrees (the meter clamps it).
    virtual void setMeterPosition(int degrees) = 0;
    // The application title (taskbar name, error-box caption).
    virtual void setApplicationTitle(const std::string& title) = 0;
    // Led1: lit while cyclic reading is on.
    virtual void setCyclicLed(bool on) = 0;
    // Form6, the no-device notice: shown modeless; showing it again changes nothing.
    virtual void showNoDeviceNotice() = 0;
    // Takes the notice away once the recorder answers again (a reading or a
    // download went through): it would say something no longer true. A view
    // without the notice has nothing to hide.
    virtual void hideNoDeviceNotice() {}
    // Form2, the busy window of a download.
    virtual void showBusyWindow() = 0;
    virtual void hideBusyWindow() = 0;
    // A log transfer was decoded into state: its report replaces all lines
    // of the report pane Memo1. Rendering the report is the layer above's; it
    // steps the state's row cursor and time as it writes the rows.
    virtual void showLogReport(DeviceState& state) = 0;

    // A whole log transfer arrived, from a download of either kind, before
    // anything of it is shown or written into the state: rawBytes are the
    // transfer's bytes as they came, terminator included. quiet: a quiet
    // download's, whose log goes nowhere else (the pane, the state and the
    // busy window stay as they are). Must not throw.
    virtual void logTransferArrived(const LogTransfer& /*transfer*/,
                                    std::span<const std::uint8_t> /*rawBytes*/, bool /*quiet*/) {}
    // A quiet download ended without its log; detail is the line's error
    // text for LineError, empty otherwise. Nothing else was shown.
    virtual void quietDownloadFailed(QuietDownloadFailure /*why*/, const std::string& /*detail*/) {}
    // A live reading was completed and shown (Wysw, Meter, the title are
    // already updated): whoever watches the temperature takes it from here.
    virtual void temperatureRead(TempValue /*value*/) {}
};

}  // namespace kalorvis
