/*
 * Builds the main window's controls, forwards the recorder's buttons to the current session and
 * shows the temperature, alarms and log that reach it as that session's display. showSession()
 * moves the window from one session to another. The report pane may be made late, so code reaches
 * it through pane() and not through Memo1. Secondary windows come from sources that may be unset
 * or may not have made their window yet. Closing can take several passes through closeEvent(),
 * steered by flags that are set on the way and not cleared here.
 */
#include "app/recorder/form1_main_window.h"

#include <QAction>
#include <QCloseEvent>
#include <QGroupBox>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QShowEvent>
#include <exception>

#include "app/recorder/form2_busy.h"
#include "app/recorder/form3_statistics.h"
#include "app/recorder/form4_no_data.h"
#include "app/recorder/form5_about.h"
#include "app/recorder/form6_no_device.h"
#include "app/recorder/form7_help.h"
#include "app/recorder/log_view_actions.h"
#include "app/recorder/recorder_session.h"
#include "app/recorder/report_file_dialogs.h"
#include "app/recorder/report_pane.h"
#include "app/shared/application_title.h"
#include "app/shared/error_box.h"
#include "app/shared/framed_panel.h"
#include "app/shared/guarded_handler.h"
#include "app/shared/timing.h"
#include "app/shared/window_layout.h"
#include "platform/widgets/pictures.h"
#include "platform/widgets/qt_timer.h"
#include "platform/widgets/vr_matrix.h"
#include "platform/widgets/vr_meter.h"
#include "platform/widgets/vr_user_led.h"
#include "report/report_file.h"
#include "report/report_renderer.h"
#include "report/statistics.h"

namespace kalorvis {

namespace {
constexpr int kClientWidth = 475;
constexpr int kClientHeight = 281;
// The toolbar's measures are in unscaled units; scaled() and scaledRect() convert them at each
// use.
constexpr int kToolbarHeight = 41;
constexpr int kButtonTop = 8;
constexpr int kButtonSize = 25;
constexpr int kPictureSize = 21;

// Gives null when the source is not set, and with Making::OnlyIfMade also when the window does not
// exist yet, so each caller tests the result before using it.
template <typename Window>
Window* secondary(const WindowSource<Window>& source, Making making = Making::OnFirstUse) {
    return source ? source(making) : nullptr;
}
}  // namespace

TForm1::TForm1(Form1Services services, QWidget* parent)
    : QWidget(parent), services_(std::move(services)) {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QStringLiteral("Kalorvis v1.2"));
    setFont(windowFont());
    QPalette face = palette();
    // The window's background takes the button colour, the same one Panel1 is given as its face,
    // so strip and window match.
    face.setColor(QPalette::Window, face.color(QPalette::Button));
    setPalette(face);
    setAutoFillBackground(true);
    placeWindow(this, 183, 156, kClientWidth, kClientHeight);

    // The pane's context menu also opens the log's chart and exports it as
    // CSV; the window holds the actions too, so their shortcuts work wherever
    // the focus is, the pane included.
    logView_ = new LogViewActions([this]() -> ReportPane& { return pane(); }, services_.errorBox,
                                  services_.locale, this);
    // Needs logView_ to be set already: this may call makePane(), which puts its actions into the
    // pane's menu.
    buildControls();

    // Made after the controls because each tick writes the time to Wyswgodz.
    Timer1 = new QtTimer(
        kClockTickMs, true, [this] { Timer1Timer(); }, this);
    Timer1->setObjectName(QStringLiteral("Timer1"));

    // Comes after buildControls(), since the display methods write straight to Wysw, Meter, Led1
    // and alarmLine_ without a null test.
    session_->setDisplay(this);
    services_.title.publishOn(this);

    // The settings and rooms actions are left out here; makePane() adds them to the pane's menu
    // only.
    for (QAction* action :
         {logView_->chartAction(), logView_->csvAction(), logView_->archiveAction()})
        addAction(action);
}

TForm1::~TForm1() {
    // The session outlives its display: nothing of it reaches this window
    // once it is gone.
    if (session_->display() == this) session_->setDisplay(nullptr);
    // Timer1 has this window as its parent and so outlives this destructor's body, while its
    // handler uses members of this class. Stopping it here keeps a tick from reaching them once
    // they are gone.
    Timer1->setEnabled(false);
}

// Creates everything but the report pane in fixed places given in unscaled units. The pane follows
// at the end or later, depending on paneOnFirstShow.
void TForm1::buildControls() {
    Panel1 = new FramedPanel(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    Panel1->setBevels(FramedPanel::Bevel::Lowered, FramedPanel::Bevel::Raised, 1);
    Panel1->setFaceColor(palette().color(QPalette::Button));
    Panel1->setGeometry(0, 0, width(), scaled(kToolbarHeight));

    // The toolbar, left to right. BitBtn8 belongs to the window itself, in
    // the same row as the strip's buttons.
    auto* b5 = addToolButton(Panel1, "BitBtn5", 8, pictures::openFolder(), "Otwórz raport",
                             &TForm1::BitBtn5Click);
    auto* b4 = addToolButton(Panel1, "BitBtn4", 32, pictures::floppyDisk(), "Zapisz raport ",
                             &TForm1::BitBtn4Click);
    auto* b9 = addToolButton(Panel1, "BitBtn9", 56, pictures::redCross(), "Wyczyść ekran",
                             &TForm1::BitBtn9Click);
    auto* b1 = addToolButton(Panel1, "BitBtn1", 96, pictures::thermometer(),
                             "Odczytaj  temperaturę", &TForm1::BitBtn1Click);
    // Its parent is the window and not Panel1. The strip starts at (0, 0) of the window, so the
    // same left and top values still line it up with the other buttons.
    auto* b8 = addToolButton(this, "BitBtn8", 120, pictures::cyclicArrows(),
                             "Odczytaj temperaturę cyklicznie", &TForm1::BitBtn8Click);
    auto* b2 = addToolButton(Panel1, "BitBtn2", 144, pictures::greenArrow(),
                             "Pobierz dane z rejestratora ", &TForm1::BitBtn2Click);
    auto* b10 = addToolButton(Panel1, "BitBtn10", 168, pictures::bluePlus(), "Dodatkowe",
                              &TForm1::BitBtn10Click);
    auto* b7 = addToolButton(Panel1, "BitBtn7", 208, pictures::infoBubble(), "O programie",
                             &TForm1::BitBtn7Click);
    auto* b6 = addToolButton(Panel1, "BitBtn6", 232, pictures::helpCircle(), "Pomoc",
                             &TForm1::BitBtn6Click);
    auto* b3 = addToolButton(Panel1, "BitBtn3", 280, pictures::powerButton(), "Zamknij",
                             &TForm1::BitBtn3Click);

    Wyswgodz = new VrMatrix(8, Panel1);
    Wyswgodz->setObjectName(QStringLiteral("Wyswgodz"));
    Wyswgodz->setGeometry(scaledRect(312, 8, 136, 30));

    GroupBox1 = new QGroupBox(this);
    GroupBox1->setObjectName(QStringLiteral("GroupBox1"));
    GroupBox1->setGeometry(scaledRect(8, 48, 249, 73));
    Wysw = new VrMatrix(11, GroupBox1);
    Wysw->setObjectName(QStringLiteral("Wysw"));
    Wysw->setGeometry(scaledRect(32, 24, 184, 30));

    Meter = new VrMeter(this);
    Meter->setObjectName(QStringLiteral("Meter"));
    Meter->setGeometry(scaledRect(8, 136, 249, 97));

    Led1 = new VrUserLed(this);
    Led1->setObjectName(QStringLiteral("Led1"));
    Led1->setGeometry(scaledRect(8, 248, 20, 10));
    Led1->setToolTip(QStringLiteral("Cykliczny odczyt temperatury"));

    // Empty space of the window's own layout: right of Led1, under the meter,
    // left of the pane. Shown only while an alarm is on.
    alarmLine_ = new QLabel(this);
    alarmLine_->setObjectName(QStringLiteral("alarmLine"));
    alarmLine_->setGeometry(scaledRect(34, 238, 240, 40));
    alarmLine_->setWordWrap(true);
    alarmLine_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    alarmLine_->setStyleSheet(QStringLiteral("color: #b00000; font-weight: bold;"));
    // Hidden from the start, which alarmText() reads as no alarm.
    alarmLine_->hide();

    // Choosing the recorder's port: from the pane's context menu and with
    // Ctrl+P anywhere in the window.
    PortAction = new QAction(QStringLiteral("Port rejestratora..."), this);
    PortAction->setObjectName(QStringLiteral("PortAction"));
    PortAction->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    PortAction->setShortcutContext(Qt::WindowShortcut);
    // The action is shared by the window and the pane's menu, so the shortcut and the menu entry
    // both end in PortActionExecute().
    connect(PortAction, &QAction::triggered, this, [this] { PortActionExecute(); });
    addAction(PortAction);

    // Keyboard focus: the report pane first, then the buttons in this order.
    buttonOrder_ = {b1, b2, b3, b4, b5, b6, b7, b9, b10, b8};
    // When the pane is put off, pane() makes it at its first use, at the latest in setVisible().
    // buttonOrder_ has to be filled before this, because makePane() builds the tab order from it.
    if (!services_.paneOnFirstShow) makePane();

    // BitBtn8 lies on the window, under the strip in creation order; keep it on top.
    b8->raise();
}

// Whoever needs the pane first causes it to be made, for example replaceReportLines() on a window
// not yet shown. Memo1 is null until then, so other methods should not use it directly.
ReportPane& TForm1::pane() {
    if (!Memo1) makePane();
    return *Memo1;
}

// Runs once, either from buildControls() or from the first call of pane(). It needs PortAction,
// logView_ and buttonOrder_ to be ready.
void TForm1::makePane() {
    Memo1 = new ReportPane(this);
    Memo1->setObjectName(QStringLiteral("Memo1"));
    Memo1->setGeometry(scaledRect(280, 48, 185, 233));
    Memo1->setToolTip(QStringLiteral("Zapisane przez rejestrator temperatury"));
    Memo1->addContextAction(PortAction);
    for (QAction* action :
         {logView_->chartAction(), logView_->csvAction(), logView_->archiveAction(),
          logView_->settingsAction(), logView_->roomsAction()})
        Memo1->addContextAction(action);
    logView_->followEditsOf(*Memo1);

    // Set here and not with the buttons because a tab link needs both widgets, and the pane may
    // come later than they do. The loop links neighbours: ten buttons give nine links, the last
    // from BitBtn10 to BitBtn8.
    setTabOrder(Memo1, buttonOrder_.front());
    for (std::size_t i = 0; i + 1 < buttonOrder_.size(); ++i)
        setTabOrder(buttonOrder_[i], buttonOrder_[i + 1]);
    Memo1->setFocus(Qt::OtherFocusReason);
}

// show() also arrives here, as Qt turns it into setVisible(true). The pane must exist before the
// base call, since a child added to a window already visible stays hidden until it is shown
// itself.
void TForm1::setVisible(bool visible) {
    // Made before the window is first shown, so its first picture has it.
    if (visible) pane();
    QWidget::setVisible(visible);
}

// left is in unscaled units within the parent. Buttons of one group are 24 units apart but 25
// wide, so neighbours share an edge: the one at 8 ends at 33, the next begins at 32.
QPushButton* TForm1::addToolButton(QWidget* parent, const char* name, int left,
                                   const QPixmap& picture, const QString& hint,
                                   void (TForm1::*handler)()) {
    auto* button = new QPushButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setGeometry(scaledRect(left, kButtonTop, kButtonSize, kButtonSize));
    button->setIcon(QIcon(picture));
    button->setIconSize(QSize(scaled(kPictureSize), scaled(kPictureSize)));
    button->setToolTip(hint);
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::StrongFocus);
    // The member function pointer is called on this window, so one lambda serves all the buttons.
    connect(button, &QPushButton::clicked, this, [this, handler] { (this->*handler)(); });
    return button;
}

// Common way for the handlers that do their work in this class, so that they share one error box
// and one set of serial ports.
void TForm1::guarded(const std::function<void()>& handler) {
    runGuarded(services_.errorBox, services_.serialPorts, handler);
}

void TForm1::FormCreate() {
    session_->FormCreate();
}

void TForm1::BitBtn1Click() {
    session_->BitBtn1Click();
}

void TForm1::BitBtn2Click() {
    session_->BitBtn2Click();
}

// Ends the program even when closing would otherwise hide the window. Both flags must be set
// before close(), because closeEvent() reads them during that call; closesLine_ is what makes it
// close the session's line.
void TForm1::BitBtn3Click() {
    guarded([this] {
        quitting_ = true;
        closesLine_ = true;
        close();
    });
}

// With both flags set, closeEvent() neither hides the window nor calls beforeEnd_. closesLine_ is
// left as it is, so the line is closed here only if BitBtn3Click() asked for that earlier.
void TForm1::endAtOnce() {
    quitting_ = true;
    endAsked_ = true;
    close();
}

void TForm1::BitBtn4Click() {
    guarded([this] {
        const auto path = services_.dialogs.askSavePath();
        if (!path) return;
        // The pane's text as it is once the dialog is confirmed.
        saveReportFile(*path, pane().paneText());
    });
}

void TForm1::BitBtn5Click() {
    guarded([this] {
        const auto path = services_.dialogs.askOpenPath();
        if (!path) return;
        // The pane changes only once the whole file has been read.
        const std::string text = openReportFile(*path);
        pane().setPaneText(text);
    });
}

void TForm1::BitBtn6Click() {
    guarded([this] {
        if (auto* form7 = secondary(windows_.form7)) showActiveWindow(form7);
    });
}

void TForm1::BitBtn7Click() {
    guarded([this] {
        if (auto* form5 = secondary(windows_.form5)) showActiveWindow(form5);
    });
}

void TForm1::BitBtn8Click() {
    session_->BitBtn8Click();
}

void TForm1::BitBtn9Click() {
    guarded([this] { pane().clearPane(); });
}

void TForm1::BitBtn10Click() {
    guarded([this] {
        DeviceState& state = session_->deviceState();
        // Comes first because its result decides the window: without figures the notice form4
        // appears, otherwise form3 gets texts made from the same state.
        if (!computeStatistics(state)) {
            if (auto* form4 = secondary(windows_.form4)) showWindow(form4);
            return;
        }
        if (auto* form3 = secondary(windows_.form3))
            form3->showFigures(statisticsTexts(state, services_.locale.decimalSeparator));
    });
}

void TForm1::Timer1Timer() {
    guarded([this] {
        Wyswgodz->setText(
            QString::fromStdString(services_.locale.formatLongTime(services_.clock.localNow())));
    });
}

void TForm1::PortActionExecute() {
    guarded([this] {
        // Without a port chooser in the services the action does nothing.
        if (services_.choosePort) services_.choosePort();
    });
}

void TForm1::showSession(RecorderSession& session, const QString& roomName) {
    // Set before the test below, so a call with the session already shown still updates the room's
    // name in the title.
    setWindowTitle(roomName.isEmpty() ? QStringLiteral("Kalorvis v1.2")
                                      : QStringLiteral("Kalorvis v1.2 – ") + roomName);
    if (&session == session_) return;
    // The old session is released only if this window is still its display, so a display set by
    // someone else stays in place.
    if (session_->display() == this) session_->setDisplay(nullptr);
    // What the room left had on screen belongs to it alone.
    hideBusyWindow();
    hideNoDeviceNotice();
    session_ = &session;
    // The session needs its display before redisplay(), which fills the window with that session's
    // own state.
    session.setDisplay(this);
    session.redisplay();
}

void TForm1::setTemperatureText(const std::string& text) {
    Wysw->setText(QString::fromStdString(text));
}

void TForm1::setMeterPosition(int degrees) {
    Meter->setPosition(degrees);
}

// Takes the alarms one per line. "A\nB" shows "A" in the label and both lines in the tip; an empty
// text hides the label.
void TForm1::showAlarm(const QString& text) {
    // One line in the window (the first alarm); every lasting one in its tip.
    alarmLine_->setText(text.section(QLatin1Char('\n'), 0, 0));
    alarmLine_->setToolTip(text);
    alarmLine_->setVisible(!text.isEmpty());
}

QString TForm1::alarmText() const {
    // isHidden() tells whether the label itself was hidden. isVisible() would also be false while
    // the whole window is hidden, and an alarm that is on would then read as none.
    return alarmLine_->isHidden() ? QString() : alarmLine_->text();
}

void TForm1::setApplicationTitle(const std::string& title) {
    services_.title.setText(title);
}

void TForm1::setCyclicLed(bool on) {
    Led1->setActive(on);
}

void TForm1::showNoDeviceNotice() {
    if (auto* form6 = secondary(windows_.form6)) showWindow(form6);
}

void TForm1::hideNoDeviceNotice() {
    // OnlyIfMade keeps a call to hide the notice from creating the window just to hide it.
    if (auto* form6 = secondary(windows_.form6, Making::OnlyIfMade)) form6->hide();
}

void TForm1::showBusyWindow() {
    if (auto* form2 = secondary(windows_.form2)) showWindow(form2);
}

void TForm1::hideBusyWindow() {
    if (auto* form2 = secondary(windows_.form2, Making::OnlyIfMade)) form2->close();
}

// Going through pane() makes the pane if lines arrive before the window was ever shown.
void TForm1::replaceReportLines(const std::vector<std::string>& lines) {
    pane().replaceLines(lines);
}

void TForm1::showLogReport(DeviceState& state) {
    replaceReportLines(RenderLogReport(state, services_.clock.localNow(), services_.locale));
}

// Closing goes through up to three decisions: hide, wait or end. After BitBtn3Click(), hiding is
// skipped and beforeEnd_ is asked; if it returns true the event is ignored and the window waits.
// When the function it was given calls close(), the second pass finds endAsked_ set, closes the
// line, accepts the event and emits closed().
void TForm1::closeEvent(QCloseEvent* event) {
    // Kept watching in the tray: the window goes, the program stays.
    if (!quitting_ && closeHides_ && closeHides_()) {
        event->ignore();
        hide();
        return;
    }
    // Set also when the window's own close button was used, so the later close() from beforeEnd_
    // cannot end in hiding the window.
    quitting_ = true;
    if (!endAsked_) {
        // Set before beforeEnd_ is called, so a close() made from within that call goes straight
        // on and does not ask a second time.
        endAsked_ = true;
        // What the program does before it ends; the window stays meanwhile.
        if (beforeEnd_ && beforeEnd_([this] { close(); })) {
            event->ignore();
            return;
        }
    }
    // Runs only on the pass that really closes, after beforeEnd_ has finished, so work done there
    // still has the line. Without closesLine_ the session's line is left alone.
    if (closesLine_) guarded([this] { session_->closeLine(); });
    event->accept();
    // A window already ended can receive another close event; closed() is still emitted only once.
    if (ended_) return;
    ended_ = true;
    emit closed();
}

void TForm1::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The window now exists on the desktop: give it the title as icon name.
    services_.title.publish();
}

void TForm1::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Only the toolbar strip follows the window's width.
    Panel1->setGeometry(0, 0, width(), scaled(kToolbarHeight));
}

}  // namespace kalorvis
