#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/device_view.h"
#include "model/device_state.h"
#include "platform/clock.h"
#include "platform/locale_info.h"
#include "platform/serial_line.h"
#include "platform/ui_dispatcher.h"

class QAction;
class QCloseEvent;
class QGroupBox;
class QPushButton;
class QResizeEvent;
class QShowEvent;

namespace kalorvis {

class ApplicationTitle;
class ErrorBox;
class FramedPanel;
class LogViewActions;
class QtTimer;
class QtUiDispatcher;
class RecorderLink;
class ReportFileDialogs;
class ReportPane;
class SerialPortList;
class TForm2;
class TForm3;
class TForm4;
class TForm5;
class TForm6;
class TForm7;
class VrMatrix;
class VrMeter;
class VrUserLed;

// The secondary windows the main window shows and hides. They are created
// after the main window, so they are handed over once they exist.
struct SecondaryWindows {
    TForm2* form2 = nullptr;  // busy window of a download
    TForm3* form3 = nullptr;  // statistics
    TForm4* form4 = nullptr;  // no-data notice
    TForm5* form5 = nullptr;  // About
    TForm6* form6 = nullptr;  // no-device notice
    TForm7* form7 = nullptr;  // Help
};

// What the main window is given rather than makes, so tests can supply their own.
struct Form1Services {
    ApplicationTitle& title;
    ErrorBox& errorBox;
    ReportFileDialogs& dialogs;
    const Clock& clock;
    LocaleInfo locale;
    // Makes the serial line ComPort1 on the given dispatcher.
    std::function<std::unique_ptr<SerialLine>(UiDispatcher&)> makeLine;
    // The serial ports present, named in the error box of a port that does
    // not exist; the system's when none is given.
    const SerialPortList* serialPorts = nullptr;
    // Runs the port picker ("Port rejestratora..." in the report pane's
    // context menu, Ctrl+P); the action does nothing without it.
    std::function<void()> choosePort;
};

// Form1, the main window "Kalorvis v1.2": toolbar, clock, temperature
// display, meter, cyclic-reading LED and report pane, with the line ComPort1
// and the timers Timer1 (clock), Timer2 (cyclic reading) and Timer4
// (protocol). Controls sit at fixed places in 96-dpi pixels, scaled with the
// screen; a resize widens only the toolbar strip.
//
// Every handler runs guarded: an error it throws is shown in the error box
// and the rest of the handler is skipped.
class TForm1 final : public QWidget, public DeviceView {
    Q_OBJECT
  public:
    explicit TForm1(Form1Services services, QWidget* parent = nullptr);
    ~TForm1() override;

    void attachSecondaryWindows(const SecondaryWindows& windows) { windows_ = windows; }

    // The create handler: the link start-up (resets the flags, opens the line,
    // greets the recorder, starts Timer4). A failure is shown in the error box.
    void FormCreate();

    // Toolbar handlers.
    void BitBtn1Click();   // read the temperature
    void BitBtn2Click();   // download the log
    void BitBtn3Click();   // close the line and the program
    void BitBtn4Click();   // save the report pane
    void BitBtn5Click();   // open a report file
    void BitBtn6Click();   // Help
    void BitBtn7Click();   // About
    void BitBtn8Click();   // cyclic reading on/off
    void BitBtn9Click();   // clear the report pane
    void BitBtn10Click();  // statistics
    // Timer handlers.
    void Timer1Timer();  // clock
    void Timer2Timer();  // cyclic reading
    void Timer4Timer();  // protocol step
    // Received-flag event of the line.
    void ComPort1RxFlag();
    // "Port rejestratora..." (report pane's context menu, Ctrl+P).
    void PortActionExecute();

    // Points the line at another port: closes it, then runs the link
    // start-up on the new port as at start-up (open, greeting, Timer4).
    void switchPort(const std::string& portName);

    // DeviceView: what the device logic shows.
    void setTemperatureText(const std::string& text) override;
    void setMeterPosition(int degrees) override;
    void setApplicationTitle(const std::string& title) override;
    void setCyclicLed(bool on) override;
    void showNoDeviceNotice() override;
    void hideNoDeviceNotice() override;
    void showBusyWindow() override;
    void hideBusyWindow() override;
    void showLogReport(DeviceState& state) override;
    void logTransferArrived(const LogTransfer& transfer, std::span<const std::uint8_t> rawBytes,
                            bool quiet) override;
    void quietDownloadFailed(QuietDownloadFailure why, const std::string& detail) override;
    // A quiet download of the log for the archive (RecorderLink::fetchLogQuietly).
    bool fetchLogQuietly();
    // Keeps every whole log transfer (the archive), before its report is
    // shown; returns the error when it could not be kept. quiet: from a
    // quiet download. Unset: nothing is kept.
    using DownloadKeeper =
        std::function<std::string(const LogTransfer&, std::span<const std::uint8_t>, bool quiet)>;
    void setDownloadKeeper(DownloadKeeper keeper) { keepDownload_ = std::move(keeper); }
    // Told when a quiet download ended without its log.
    using QuietFailureHandler = std::function<void(QuietDownloadFailure, const std::string&)>;
    void setQuietFailureHandler(QuietFailureHandler handler) { quietFailed_ = std::move(handler); }
    void temperatureRead(TempValue value) override;
    // Memo1: replaces all lines of the report pane.
    void replaceReportLines(const std::vector<std::string>& lines);

    // For the program and for tests.
    DeviceState& deviceState() { return state_; }
    SerialLine& line() { return *line_; }
    ReportPane& reportPane() { return *Memo1; }
    LogViewActions& logViewActions() { return *logView_; }
    QtTimer& timer1() { return *Timer1; }
    QtTimer& timer2() { return *Timer2; }
    QtTimer& timer4() { return *Timer4; }
    QAction& portAction() { return *PortAction; }

  signals:
    // The window was closed: the program ends.
    void closed();
    // A live reading was completed and shown (ten-thousandths of a degree).
    void readingCompleted(qint64 value);
    // Cyclic reading was switched on or off (Led1 follows it).
    void cyclicSwitched(bool on);

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void buildControls();
    QPushButton* addToolButton(QWidget* parent, const char* name, int left, const QPixmap& picture,
                               const QString& hint, void (TForm1::*handler)());
    // Runs one handler; a thrown error goes to the error box.
    void guarded(const std::function<void()>& handler);

    Form1Services services_;
    DownloadKeeper keepDownload_;
    QuietFailureHandler quietFailed_;
    DeviceState state_;

    // Declared in the order they must be built; destroyed in reverse, so the
    // link goes before the line and the line before the dispatcher it posts to.
    std::unique_ptr<QtUiDispatcher> dispatcher_;
    std::unique_ptr<SerialLine> line_;
    QtTimer* Timer1 = nullptr;
    QtTimer* Timer2 = nullptr;
    QtTimer* Timer4 = nullptr;
    std::unique_ptr<RecorderLink> link_;

    FramedPanel* Panel1 = nullptr;
    VrMatrix* Wyswgodz = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    VrMatrix* Wysw = nullptr;
    VrMeter* Meter = nullptr;
    VrUserLed* Led1 = nullptr;
    ReportPane* Memo1 = nullptr;
    // The chart and the CSV export of the pane's log.
    LogViewActions* logView_ = nullptr;
    QAction* PortAction = nullptr;

    SecondaryWindows windows_;
};

}  // namespace kalorvis
