/*
 * Passes clicks, timer ticks and received-flag events through guarded() to the RecorderLink, and
 * passes what the link reports back out through Relay. Relay forwards display calls to the display
 * attached at that moment and hands logs, failures and readings to the listeners. The latest
 * reading is stored in the session itself, so a display attached later can be filled in by
 * redisplay(). The line and both timers are shared with the link, so shutDown() must quiet them
 * before anything is destroyed.
 */
#include "app/recorder/recorder_session.h"

#include <QTimer>

#include "app/shared/error_box.h"
#include "app/shared/guarded_handler.h"
#include "device/reading_display.h"
#include "device/recorder_link.h"
#include "device/timing.h"
#include "platform/com_error.h"
#include "platform/widgets/qt_timer.h"
#include "platform/widgets/qt_ui_dispatcher.h"

namespace kalorvis {

// Looks up display_ on every call instead of keeping a copy, so a display can be attached,
// replaced or detached without rebuilding the link. With none attached the display calls do
// nothing.
class RecorderSession::Relay final : public DeviceView, public RecorderEvents {
  public:
    explicit Relay(RecorderSession& session) : s_(session) {}

    void setTemperatureText(const std::string& text) override {
        if (s_.display_) s_.display_->setTemperatureText(text);
    }
    void setMeterPosition(int degrees) override {
        if (s_.display_) s_.display_->setMeterPosition(degrees);
    }
    void setApplicationTitle(const std::string& title) override {
        if (s_.display_) s_.display_->setApplicationTitle(title);
    }
    void setCyclicLed(bool on) override {
        if (s_.display_) s_.display_->setCyclicLed(on);
        // Emitted outside the display check, so listeners hear of the switch even when no display
        // is attached.
        emit s_.cyclicSwitched(on);
    }
    void showNoDeviceNotice() override {
        if (s_.display_) s_.display_->showNoDeviceNotice();
    }
    void hideNoDeviceNotice() override {
        if (s_.display_) s_.display_->hideNoDeviceNotice();
    }
    void showBusyWindow() override {
        if (s_.display_) s_.display_->showBusyWindow();
    }
    void hideBusyWindow() override {
        if (s_.display_) s_.display_->hideBusyWindow();
    }
    void showLogReport(DeviceState& state) override {
        if (s_.display_) s_.display_->showLogReport(state);
    }

    void logTransferArrived(const LogTransfer& transfer, std::span<const std::uint8_t> rawBytes,
                            bool quiet) override {
        if (!s_.keepDownload_) return;
        const std::string error = s_.keepDownload_(transfer, rawBytes, quiet);
        // A clicked download the archive could not keep: the user asked for
        // it, so the box says so, once the report has replaced the pane. A
        // quiet one's failure is only in the archive's status.
        if (!error.empty() && !quiet) {
            // The zero delay puts the box off until control returns to the event loop. The text is
            // copied because the local is gone by then, and &s_ as context makes Qt drop the call
            // if the session is destroyed first.
            QTimer::singleShot(0, &s_, [session = &s_, error] { session->errorBox().show(error); });
        }
    }
    void quietDownloadFailed(QuietDownloadFailure why, const std::string& detail) override {
        if (s_.quietFailed_) s_.quietFailed_(why, detail);
    }
    void temperatureRead(TempValue value) override {
        // Stored before the signal, so a slot that asks latestReading() gets this value. 21.5
        // degrees arrives as 215000.
        s_.latestReading_ = value;
        emit s_.readingCompleted(static_cast<qint64>(value));
    }

  private:
    RecorderSession& s_;
};

// The handlers installed here use link_, which only the last statement sets, so none of them may
// run before the constructor is done.
RecorderSession::RecorderSession(RecorderSessionServices services, QObject* parent)
    : QObject(parent), services_(std::move(services)), relay_(std::make_unique<Relay>(*this)) {
    setObjectName(QStringLiteral("RecorderSession"));
    dispatcher_ = std::make_unique<QtUiDispatcher>();
    line_ = services_.makeLine(*dispatcher_);
    line_->setRxFlagHandler([this] { ComPort1RxFlag(); });

    Timer2 = std::make_unique<QtTimer>(kCyclicReadingMs, false, [this] { Timer2Timer(); });
    Timer4 = std::make_unique<QtTimer>(kFirstAckWaitMs, false, [this] { Timer4Timer(); });
    Timer2->setObjectName(QStringLiteral("Timer2"));
    Timer4->setObjectName(QStringLiteral("Timer4"));

    link_ = std::make_unique<RecorderLink>(state_, *line_, *Timer2, *Timer4, *relay_, *relay_,
                                           services_.clock, services_.locale);
}

RecorderSession::~RecorderSession() {
    shutDown();
    link_.reset();
}

void RecorderSession::shutDown() {
    // Closing the line first stops its monitor thread, so no received-flag
    // event can reach the session (or its display) once it is gone.
    line_->setRxFlagHandler({});
    line_->close();
    Timer2->setEnabled(false);
    Timer4->setEnabled(false);
    display_ = nullptr;
}

// Calls the display directly and not through Relay, so repainting emits neither cyclicSwitched nor
// readingCompleted.
void RecorderSession::redisplay() {
    if (!display_) return;
    if (latestReading_) {
        const std::string& separator = services_.locale.decimalSeparator;
        display_->setTemperatureText(readingDisplayText(*latestReading_, separator));
        display_->setMeterPosition(static_cast<int>(meterPosition(*latestReading_)));
        display_->setApplicationTitle(readingTitleText(*latestReading_, separator));
    } else {
        display_->setTemperatureText("");
        display_->setMeterPosition(0);
        display_->setApplicationTitle("");
    }
    display_->setCyclicLed(cyclicOn());
}

void RecorderSession::guarded(const std::function<void()>& handler) {
    runGuarded(services_.errorBox, services_.serialPorts, [&] {
        try {
            handler();
        } catch (const ComError& error) {
            // An opening refused because another program holds the port.
            if (openRefusedAsHeld(error) && portHeld_ && portHeld_()) return;
            // Reached for any other ComError, with no check set, or when the check answers false;
            // runGuarded then handles it.
            throw;
        }
        // The same refusal kept quiet (a tick's after the first box) asks too.
        if (portHeld_ && link_->portHeldByAnother()) portHeld_();
    });
}

// An empty value replaces the old reading too, so the display is blanked and the meter goes to 0.
void RecorderSession::showReadingTakenElsewhere(std::optional<TempValue> value) {
    latestReading_ = value;
    redisplay();
}

void RecorderSession::FormCreate() {
    guarded([this] { link_->FormCreate(); });
}

void RecorderSession::BitBtn1Click() {
    guarded([this] { link_->BitBtn1Click(); });
}

void RecorderSession::BitBtn2Click() {
    guarded([this] { link_->BitBtn2Click(); });
}

void RecorderSession::BitBtn8Click() {
    guarded([this] { link_->BitBtn8Click(); });
}

void RecorderSession::Timer2Timer() {
    guarded([this] { link_->Timer2Timer(); });
}

void RecorderSession::Timer4Timer() {
    guarded([this] { link_->Timer4Timer(); });
}

void RecorderSession::ComPort1RxFlag() {
    guarded([this] { link_->ComPort1RxFlag(); });
}

void RecorderSession::closeLine() {
    if (line_->connected()) line_->close();
}

void RecorderSession::switchPort(const std::string& portName) {
    guarded([&] {
        // A protocol step of the old line must not read the new one.
        Timer4->setEnabled(false);
        line_->close();
        line_->setPortName(portName);
        // Called on the link, not through the session's own FormCreate(), so one guard covers the
        // whole switch. If closing throws, the port name stays unchanged and no start-up runs.
        link_->FormCreate();
    });
}

// Not guarded, so an exception from the link goes to the caller and not to the error box.
bool RecorderSession::fetchLogQuietly() {
    return link_->fetchLogQuietly();
}

bool RecorderSession::recorderAnswers() const {
    // closeLine() does not touch DevicePresent, so the flag counts only together with an open line
    // that has not failed.
    return line_->connected() && !line_->failed() && state_.DevicePresent;
}

bool RecorderSession::cyclicOn() const {
    // Timer2 is the only record of cyclic reading here, so stopping it in shutDown() also makes
    // this false.
    return Timer2->enabled();
}

}  // namespace kalorvis
