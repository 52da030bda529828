#pragma once

#include <QObject>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "device/device_view.h"
#include "device/recorder_events.h"
#include "model/device_state.h"
#include "model/temperature.h"
#include "platform/clock.h"
#include "platform/locale_info.h"
#include "platform/serial_line.h"
#include "platform/ui_dispatcher.h"

namespace kalorvis {

class ErrorBox;
class QtTimer;
class QtUiDispatcher;
class RecorderLink;
class SerialPortList;

// What a recorder's session is given rather than makes.
struct RecorderSessionServices {
    ErrorBox& errorBox;
    const Clock& clock;
    LocaleInfo locale;
    // Makes the serial line ComPort1 on the given dispatcher.
    std::function<std::unique_ptr<SerialLine>(UiDispatcher&)> makeLine;
    // The serial ports present, named in the error box of a port that does
    // not exist; the system's when null.
    const SerialPortList* serialPorts = nullptr;
};

// One recorder on one line: the line ComPort1, the device state, the live
// reading and the downloads (RecorderLink), the timers Timer2 (cyclic
// reading) and Timer4 (protocol) and the line's recovery. It runs with or
// without a window: a display (DeviceView) shows it when one is attached
// (the main window attaches itself), and what is no display's concern goes
// to whoever listens: a log to keep (the archive), a quiet download that
// failed (the automatic download), each completed reading and each switch
// of cyclic reading (the watch, the tray).
//
// Every handler runs guarded: an error it throws is shown in the error box
// and the rest of the handler is skipped. All calls come from the
// user-interface thread.
class RecorderSession final : public QObject {
    Q_OBJECT
  public:
    explicit RecorderSession(RecorderSessionServices services, QObject* parent = nullptr);
    ~RecorderSession() override;
    RecorderSession(const RecorderSession&) = delete;
    RecorderSession& operator=(const RecorderSession&) = delete;

    // The display that shows the session; null: nothing is shown. The
    // display must stay until it is detached (set to null or another).
    void setDisplay(DeviceView* display) { display_ = display; }
    DeviceView* display() const { return display_; }
    // Shows the display attached what it would show had it been there all
    // along: the latest reading (display, meter, title) and Led1.
    void redisplay();
    // The latest reading completed (ten-thousandths of a degree); none before.
    std::optional<TempValue> latestReading() const { return latestReading_; }

    // The link start-up, run by Form1's create handler (resets the flags,
    // opens the line, greets the recorder, starts Timer4).
    void FormCreate();
    void BitBtn1Click();  // read the temperature once
    void BitBtn2Click();  // download the log
    void BitBtn8Click();  // cyclic reading on/off
    void Timer2Timer();   // cyclic reading
    void Timer4Timer();   // protocol step
    void ComPort1RxFlag();

    // The close button's first step: lets the line go when it is open.
    // Unguarded: the caller's handler reports what it throws.
    void closeLine();
    // Points the line at another port: closes it, then runs the link
    // start-up on the new port as at start-up (open, greeting, Timer4).
    void switchPort(const std::string& portName);
    // A quiet download of the log for the archive (RecorderLink::fetchLogQuietly).
    bool fetchLogQuietly();
    // Timers and line stopped for good: nothing of the session runs after.
    void shutDown();

    // Keeps every whole log transfer (the archive), before its report is
    // shown; returns the error when it could not be kept. quiet: from a
    // quiet download. Unset: nothing is kept. A clicked download that could
    // not be kept is told in the error box, after the report is shown.
    using DownloadKeeper =
        std::function<std::string(const LogTransfer&, std::span<const std::uint8_t>, bool quiet)>;
    void setDownloadKeeper(DownloadKeeper keeper) { keepDownload_ = std::move(keeper); }
    // Told when a quiet download ended without its log.
    using QuietFailureHandler = std::function<void(QuietDownloadFailure, const std::string&)>;
    void setQuietFailureHandler(QuietFailureHandler handler) { quietFailed_ = std::move(handler); }

    // Asked when a handler meets a port another program holds: true where
    // that program is known and shown another way (the watch service, whose
    // readings come from the archive), and no error box is shown.
    using PortHeldCheck = std::function<bool()>;
    void setPortHeldCheck(PortHeldCheck check) { portHeld_ = std::move(check); }
    // Shows a reading another program took (none: it has none) as the
    // latest one, on the display attached, without judging it: no
    // readingCompleted.
    void showReadingTakenElsewhere(std::optional<TempValue> value);

    bool cyclicOn() const;
    // The line is open and working and the recorder answered its latest
    // greeting or reading (a port missing, a greeting refused or a silent
    // recorder: no).
    bool recorderAnswers() const;
    DeviceState& deviceState() { return state_; }
    SerialLine& line() { return *line_; }
    QtTimer& timer2() { return *Timer2; }
    QtTimer& timer4() { return *Timer4; }
    const Clock& clock() const { return services_.clock; }
    const LocaleInfo& locale() const { return services_.locale; }
    ErrorBox& errorBox() { return services_.errorBox; }
    const SerialPortList* serialPorts() const { return services_.serialPorts; }

  signals:
    // A live reading was completed and shown (ten-thousandths of a degree).
    void readingCompleted(qint64 value);
    // Cyclic reading was switched on or off (Led1 follows it).
    void cyclicSwitched(bool on);

  private:
    // What RecorderLink calls: the display's part goes to the display
    // attached, the events' part to the listeners.
    class Relay;
    void guarded(const std::function<void()>& handler);

    RecorderSessionServices services_;
    DeviceView* display_ = nullptr;
    DownloadKeeper keepDownload_;
    QuietFailureHandler quietFailed_;
    PortHeldCheck portHeld_;
    DeviceState state_;
    std::optional<TempValue> latestReading_;
    std::unique_ptr<Relay> relay_;

    // Declared in the order they must be built; destroyed in reverse, so the
    // link goes before the line and the line before the dispatcher it posts to.
    std::unique_ptr<QtUiDispatcher> dispatcher_;
    std::unique_ptr<SerialLine> line_;
    std::unique_ptr<QtTimer> Timer2;
    std::unique_ptr<QtTimer> Timer4;
    std::unique_ptr<RecorderLink> link_;
};

}  // namespace kalorvis
