#pragma once

#include <string>

#include "model/device_state.h"

namespace kalorvis {

// What the device logic shows on screen: the display of one recorder's
// session. The Qt main window implements it; tests record the calls. What
// happened that is no display's concern goes to RecorderEvents. Texts are UTF-8.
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
};

}  // namespace kalorvis
