#pragma once

#include <optional>
#include <string>
#include <vector>

#include "device/device_view.h"

namespace kalorvis::testing_support {

// Remembers what the device logic showed, and how often.
class RecordingView final : public DeviceView {
  public:
    void setTemperatureText(const std::string& text) override { temperatureText = text; }
    void setMeterPosition(int degrees) override { meter = degrees; }
    void setApplicationTitle(const std::string& text) override { title = text; }
    void setCyclicLed(bool on) override { led = on; }
    void showNoDeviceNotice() override { ++noticeCount; }
    void showBusyWindow() override {
        busyVisible = true;
        ++busyShown;
    }
    void hideBusyWindow() override { busyVisible = false; }
    void replaceReportLines(const std::vector<std::string>& lines) override {
        reportLines = lines;
        ++reportReplaced;
    }

    std::optional<std::string> temperatureText;
    std::optional<int> meter;
    std::optional<std::string> title;
    bool led = false;
    int noticeCount = 0;
    bool busyVisible = false;
    int busyShown = 0;
    std::vector<std::string> reportLines;
    int reportReplaced = 0;
};

}  // namespace kalorvis::testing_support
