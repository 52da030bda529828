#pragma once

#include <QPointer>
#include <QWidget>
#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "device/device_view.h"
#include "model/device_state.h"
#include "platform/clock.h"
#include "platform/locale_info.h"

class QAction;
class QCloseEvent;
class QGroupBox;
class QLabel;
class QPushButton;
class QResizeEvent;
class QShowEvent;

namespace kalorvis {

class ApplicationTitle;
class ErrorBox;
class FramedPanel;
class LogViewActions;
class QtTimer;
class RecorderSession;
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

// How the main window asks for a secondary window: made on its first use,
// or only if it was made already (a window never made need not be hidden).
enum class Making { OnFirstUse, OnlyIfMade };
template <typename Window>
using WindowSource = std::function<Window*(Making)>;

// The secondary windows the main window shows and hides. The program makes
// each on its first use, after the main window is up; unset: none.
struct SecondaryWindows {
    WindowSource<TForm2> form2;  // busy window of a download
    WindowSource<TForm3> form3;  // statistics
    WindowSource<TForm4> form4;  // no-data notice
    WindowSource<TForm5> form5;  // About
    WindowSource<TForm6> form6;  // no-device notice
    WindowSource<TForm7> form7;  // Help
};

// What the main window is given rather than makes, so tests can supply their own.
struct Form1Services {
    ApplicationTitle& title;
    ErrorBox& errorBox;
    ReportFileDialogs& dialogs;
    const Clock& clock;
    LocaleInfo locale;
    // The recorder the window shows; it outlives the window.
    RecorderSession& session;
    // The serial ports present, named in the error box of a port that does
    // not exist; the system's when none is given.
    const SerialPortList* serialPorts = nullptr;
    // Runs the port picker ("Port rejestratora..." in the report pane's
    // context menu, Ctrl+P); the action does nothing without it.
    std::function<void()> choosePort;
    // The report pane made when the window is first shown or the pane first
    // used, not with the window: for a start to the tray, the window hidden,
    // where making it (Qt lays out its text and sets up the fonts for that)
    // would be most of the start's work.
    bool paneOnFirstShow = false;
};

// Form1, the main window "Kalorvis v1.2": toolbar, clock, temperature
// display, meter, cyclic-reading LED and report pane, with the timer Timer1
// (clock). It shows a recorder's session (RecorderSession: the line ComPort1,
// Timer2, Timer4) and owns none: it is the session's display while it
// exists, and its recorder buttons call the session's handlers. Controls sit
// at fixed places in 96-dpi pixels, scaled with the screen; a resize widens
// only the toolbar strip.
//
// Every handler runs guarded: an error it throws is shown in the error box
// and the rest of the handler is skipped.
class TForm1 final : public QWidget, public DeviceView {
    Q_OBJECT
  public:
    explicit TForm1(Form1Services services, QWidget* parent = nullptr);
    ~TForm1() override;

    void attachSecondaryWindows(const SecondaryWindows& windows) { windows_ = windows; }

    // The create handler: the session's link start-up (resets the flags,
    // opens the line, greets the recorder, starts Timer4). A failure is shown
    // in the error box.
    void FormCreate();

    // Toolbar handlers.
    void BitBtn1Click();  // read the temperature
    void BitBtn2Click();  // download the log
    void BitBtn3Click();  // close the line and the program
    // Whether closing the window (its close box) only hides it, asked at
    // each close; BitBtn3Click always ends the program.
    void setCloseHides(std::function<bool()> hides) { closeHides_ = std::move(hides); }
    // Asked once when the program is to end from the window (not when the
    // close only hides it): returning true holds the end until the program
    // calls the end it was given. A second close meanwhile ends at once.
    using BeforeEnd = std::function<bool(std::function<void()> end)>;
    void setBeforeEnd(BeforeEnd beforeEnd) { beforeEnd_ = std::move(beforeEnd); }
    // Ends now, whatever the close would wait for (a termination signal).
    void endAtOnce();
    void BitBtn4Click();   // save the report pane
    void BitBtn5Click();   // open a report file
    void BitBtn6Click();   // Help
    void BitBtn7Click();   // About
    void BitBtn8Click();   // cyclic reading on/off
    void BitBtn9Click();   // clear the report pane
    void BitBtn10Click();  // statistics
    // Timer handler: the clock. Timer2, Timer4 and the line's received-flag
    // event are the session's.
    void Timer1Timer();
    // "Port rejestratora..." (report pane's context menu, Ctrl+P).
    void PortActionExecute();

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
    // The alarm that is on, in red under the meter beside Led1 (the one free
    // place that moves nothing of the window); an empty text hides it.
    void showAlarm(const QString& text);
    QString alarmText() const;
    // Memo1: replaces all lines of the report pane.
    void replaceReportLines(const std::vector<std::string>& lines);

    // For the program and for tests.
    RecorderSession& session() { return *session_; }
    // Shows another recorder's session (a site of several rooms): this window
    // becomes its display, with its latest reading and Led1, and the room's
    // name in the caption (an empty name: the caption of one recorder). The
    // session left keeps running without a display.
    void showSession(RecorderSession& session, const QString& roomName);
    ReportPane& reportPane() { return pane(); }
    // Made before the window shows (Form1Services::paneOnFirstShow).
    bool hasReportPane() const { return Memo1 != nullptr; }
    void setVisible(bool visible) override;
    LogViewActions& logViewActions() { return *logView_; }
    QtTimer& timer1() { return *Timer1; }
    QAction& portAction() { return *PortAction; }

  signals:
    // The window was closed: the program ends.
    void closed();

  protected:
    void closeEvent(QCloseEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

  private:
    void buildControls();
    // Memo1, made on first use where it was not made with the window.
    ReportPane& pane();
    void makePane();
    QPushButton* addToolButton(QWidget* parent, const char* name, int left, const QPixmap& picture,
                               const QString& hint, void (TForm1::*handler)());
    // Runs one handler; a thrown error goes to the error box.
    void guarded(const std::function<void()>& handler);

    Form1Services services_;
    std::function<bool()> closeHides_;
    bool quitting_ = false;  // the program ends: closing never hides
    BeforeEnd beforeEnd_;
    bool endAsked_ = false;    // beforeEnd_ was asked (or is not to be)
    bool closesLine_ = false;  // the end came by BitBtn3Click: the line first
    bool ended_ = false;       // closed() was emitted
    // The session shown: the services' one at first, another room's later.
    RecorderSession* session_ = &services_.session;
    QtTimer* Timer1 = nullptr;

    FramedPanel* Panel1 = nullptr;
    VrMatrix* Wyswgodz = nullptr;
    QGroupBox* GroupBox1 = nullptr;
    VrMatrix* Wysw = nullptr;
    VrMeter* Meter = nullptr;
    VrUserLed* Led1 = nullptr;
    QLabel* alarmLine_ = nullptr;
    ReportPane* Memo1 = nullptr;
    // The chart and the CSV export of the pane's log.
    LogViewActions* logView_ = nullptr;
    QAction* PortAction = nullptr;
    // The buttons after the pane in the keyboard focus order.
    std::array<QWidget*, 10> buttonOrder_{};

    SecondaryWindows windows_;
};

}  // namespace kalorvis
