/*
 * Turns the device logic's calls into public fields that a test can compare. Setters overwrite, so
 * just the last state is kept, while counters and vectors grow for the life of the object. No lock
 * guards the fields, so a test must read them on the thread that makes the calls, or after waiting
 * for those calls.
 */
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "device/device_view.h"
#include "device/recorder_events.h"
#include "platform/clock.h"
#include "platform/locale_info.h"
#include "report/report_renderer.h"

namespace kalorvis::testing_support {

// Remembers what the device logic showed, and how often, and the events it
// handed on.
class RecordingView final : public DeviceView, public RecorderEvents {
  public:
    // A decoded log is rendered as the main window renders it, with this
    // clock and locale.
    RecordingView(const Clock& clock, const LocaleInfo& locale)
        : clock_(&clock), locale_(&locale) {}

    void setTemperatureText(const std::string& text) override { temperatureText = text; }
    void setMeterPosition(int degrees) override { meter = degrees; }
    void setApplicationTitle(const std::string& text) override { title = text; }
    void setCyclicLed(bool on) override { led = on; }
    void showNoDeviceNotice() override {
        ++noticeCount;
        noticeVisible = true;
    }
    // Hiding leaves noticeCount alone, so a notice shown and hidden twice counts 2.
    void hideNoDeviceNotice() override { noticeVisible = false; }
    void showBusyWindow() override {
        busyVisible = true;
        ++busyShown;
    }
    void hideBusyWindow() override { busyVisible = false; }
    void showLogReport(DeviceState& state) override {
        // The new lines replace the earlier report, so the counter below is what tells a second
        // report from a first one with the same text.
        reportLines = RenderLogReport(state, clock_->localNow(), *locale_);
        ++reportReplaced;
    }

    void temperatureRead(TempValue value) override { readings.push_back(value); }

    // Empty until the first call, which tells "never shown" from an empty text or a zero position.
    std::optional<std::string> temperatureText;
    std::optional<int> meter;
    std::optional<std::string> title;
    bool led = false;
    int noticeCount = 0;
    bool noticeVisible = false;
    bool busyVisible = false;
    int busyShown = 0;
    std::vector<std::string> reportLines;
    int reportReplaced = 0;
    // Every completed reading handed on to the watch, in order.
    std::vector<TempValue> readings;

    struct Arrival {
        LogTransfer transfer;
        std::vector<std::uint8_t> rawBytes;
        bool quiet = false;
        // 0 means that the transfer came before the first report was shown; the number fixes the
        // order between two otherwise separate records.
        int reportsBefore = 0;  // reportReplaced when it arrived
    };
    void logTransferArrived(const LogTransfer& transfer, std::span<const std::uint8_t> rawBytes,
                            bool quiet) override {
        // The raw bytes are copied, because the span refers to memory of the caller that may be
        // gone when the test looks.
        arrivals.push_back({transfer, {rawBytes.begin(), rawBytes.end()}, quiet, reportReplaced});
    }
    struct QuietFailure {
        QuietDownloadFailure why;
        std::string detail;
    };
    void quietDownloadFailed(QuietDownloadFailure why, const std::string& detail) override {
        quietFailures.push_back({why, detail});
    }
    std::vector<Arrival> arrivals;
    std::vector<QuietFailure> quietFailures;

  private:
    // Both are borrowed from the constructor's arguments and must live until the last
    // showLogReport().
    const Clock* clock_;
    const LocaleInfo* locale_;
};

}  // namespace kalorvis::testing_support
