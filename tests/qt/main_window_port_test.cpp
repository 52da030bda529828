// Choosing the recorder's port: the explanation under an open failure, the
// picker after a failed start-up and from the main window (context menu,
// Ctrl+P), switching the line to the chosen port and remembering it.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QAction>
#include <QContextMenuEvent>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <cerrno>
#include <optional>

#include "app/recorder/port_memory.h"
#include "app/recorder/port_picker.h"
#include "app/recorder/report_pane.h"
#include "tests/qt/main_window_fixture.h"
#include "tests/qt/widgets_test_support.h"

namespace kalorvis::testing_support {
namespace {

// Ports the test sets.
class ListedPorts final : public SerialPortList {
  public:
    // Hands out a copy of the list as it is now, so a test can change the list while a picker is
    // open and the next call sees the change.
    std::vector<SerialPort> ports() const override { return list; }
    std::vector<SerialPort> list;
};

// A picker answered by the test; records what it was shown.
class ScriptedPicker final : public PortPicker {
  public:
    // What the picker was given is recorded before beforeAnswer runs, so a hook that changes the
    // line or the ports cannot alter the record. The hook plays whatever happens while the user is
    // looking at the picker.
    std::optional<std::string> pick(const SerialPortList& ports,
                                    const std::string& current) override {
        ++runs;
        shown = ports.ports();
        shownCurrent = current;
        if (beforeAnswer) beforeAnswer();
        return answer;
    }
    // Empty by default, which stands for a cancelled picker.
    std::optional<std::string> answer;
    std::function<void()> beforeAnswer;
    int runs = 0;
    std::vector<SerialPort> shown;
    std::string shownCurrent;
};

class RecordingMemory final : public PortMemory {
  public:
    // Gives the newest save, or an empty string before the first one. The whole history is kept so
    // that tests can also see how many saves were made.
    std::string load() const override { return saved.empty() ? "" : saved.back(); }
    void save(const std::string& port) override { saved.push_back(port); }
    // Turning keeps off plays a settings file that cannot be written; save() still records the
    // attempt.
    bool lastSaveKept() const override { return keeps; }
    std::string place() const override { return "/ro/kalorvis/kalorvis.conf"; }
    std::vector<std::string> saved;
    bool keeps = true;
};

// The first field is the name that is chosen and remembered, the second the device path. Here they
// differ, while in kAcm they are equal, so the two ports cover both ways the picker lists an
// entry.
const SerialPort kUsb{"/dev/serial/by-id/usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0",
                      "/dev/ttyUSB0"};
const SerialPort kAcm{"/dev/ttyACM0", "/dev/ttyACM0"};

// The program on a FakeSerialLine that first fails to open with errno code
// on portName; the picker, the port list and the memory are the test's.
class PortChoiceTest : public ::testing::Test {
  protected:
    // Code 0 gives a line that opens. The windows are created here too, so when start() returns, a
    // failed open has already left its box in errors_. Timer1 is switched off at the end to keep
    // its ticks out of the tests.
    void start(int code, const std::string& portName = "/dev/ttyUSB3") {
        Program::Options options;
        options.locale = LocaleInfo::polish();
        // code and portName are captured by value because the function is stored in the options
        // and must not depend on the arguments of start() still being alive.
        options.makeLine = [this, code, portName](UiDispatcher&) -> std::unique_ptr<SerialLine> {
            auto line = std::make_unique<FakeSerialLine>();
            line->failOpen = code != 0;
            line->errorCode = code;
            line->setPortName(portName);
            // The program takes ownership of the line; this bare pointer lets the test steer it
            // and is valid only as long as that program lives.
            line_ = line.get();
            return line;
        };
        options.errorBox = &errors_;
        options.dialogs = &dialogs_;
        options.clock = &clock_;
        options.serialPorts = &ports_;
        options.portPicker = &picker_;
        options.portMemory = &memory_;
        program_ = std::make_unique<Program>(std::move(options));
        // Has to wait until the program exists, since the title belongs to it, and comes before
        // createWindows() so that a box raised there can already read its caption.
        errors_.setTitle(&program_->title());
        program_->createWindows();
        program_->form1().timer1().setEnabled(false);
    }
    TForm1& form1() { return program_->form1(); }

    RecordingErrorBox errors_;
    ScriptedDialogs dialogs_;
    SetClock clock_;
    ListedPorts ports_;
    ScriptedPicker picker_;
    RecordingMemory memory_;
    FakeSerialLine* line_ = nullptr;
    // Declared last so that it is destroyed first: the program holds pointers to the fakes above.
    std::unique_ptr<Program> program_;
};

TEST_F(PortChoiceTest, TheStartUpErrorBoxKeepsItsFirstLineAndExplainsBelow) {
    // The advice depends on the errno. A missing device lists the ports found, by device path and
    // not by stable name; missing rights name the dialout group; a busy port offers Ctrl+P as the
    // way out.
    const struct {
        int code;
        std::string second;
    } cases[] = {
        {ENOENT,
         "Nie ma urządzenia /dev/ttyUSB3. Porty szeregowe w systemie: /dev/ttyUSB0, "
         "/dev/ttyACM0; wybierz port rejestratora klawiszami Ctrl+P."},
        {EACCES,
         "Brak uprawnień do urządzenia /dev/ttyUSB3: dodaj swoje konto do grupy dialout "
         "(sudo usermod -aG dialout $USER), potem wyloguj się i zaloguj ponownie."},
        {EBUSY,
         "Urządzenie /dev/ttyUSB3 jest zajęte przez inny program: zamknij ten program albo "
         "wybierz port rejestratora klawiszami Ctrl+P."},
    };
    ports_.list = {kUsb, kAcm};
    for (const auto& c : cases) {
        // The error box outlives each program of the loop, so the text of the previous case must
        // go before exactly one is expected.
        errors_.texts.clear();
        start(c.code);
        ASSERT_EQ(errors_.texts.size(), 1u);
        // The number is the plain errno, so ENOENT reads "(win error code: 2)"; the explanation
        // follows after a line break.
        EXPECT_EQ(errors_.texts[0], "Unable to open com port (win error code: " +
                                        std::to_string(c.code) + ")\n" + c.second);
        EXPECT_EQ(errors_.captions[0], "");
        // Without this, start() would build the next program while the old one is still alive,
        // because the new object is made before the pointer is replaced.
        program_.reset();
    }
}

TEST_F(PortChoiceTest, OtherLineErrorsKeepTheirTextAlone) {
    start(0);
    line_->failRead = true;  // the adapter is pulled while the greeting is answered
    line_->errorCode = EIO;
    // Calling the handler directly stands for a tick of timer4, so the test does not wait for real
    // time to pass.
    form1().session().Timer4Timer();
    ASSERT_EQ(errors_.texts.size(), 1u);
    // EIO is 5. The text is compared whole, so an explanation added below a read error would fail
    // here.
    EXPECT_EQ(errors_.texts[0], "ReadFile function failed (win error code: 5)");
}

TEST_F(PortChoiceTest, AfterAFailedStartThePickerOpensTheChosenPortAndGreetsTheRecorder) {
    ports_.list = {kUsb, kAcm};
    start(ENOENT);
    picker_.answer = kUsb.name;
    // The line must fail at start-up and open after the choice, so the flag is flipped while the
    // picker is open.
    picker_.beforeAnswer = [this] { line_->failOpen = false; };  // the adapter is there

    EXPECT_TRUE(program_->offerPortChoice());
    EXPECT_EQ(picker_.runs, 1);
    EXPECT_EQ(picker_.shown, ports_.list);
    EXPECT_EQ(picker_.shownCurrent, "/dev/ttyUSB3");
    // The same line object is given the new port name and opened again; it is not replaced, which
    // is why line_ stays usable after the choice.
    EXPECT_EQ(line_->portName(), kUsb.name);
    EXPECT_TRUE(line_->connected());
    EXPECT_EQ(line_->written, (std::vector<std::uint8_t>{3}));  // the greeting
    EXPECT_TRUE(form1().session().timer4().enabled());
    EXPECT_TRUE(form1().session().deviceState().AwaitingAck);
    EXPECT_EQ(memory_.saved, (std::vector<std::string>{kUsb.name}));
    EXPECT_EQ(errors_.texts.size(), 1u);  // only the start-up box

    // The recorder answers as on any start.
    line_->deliver({0x03, 0x00});
    // This tick takes the two bytes as the recorder's acknowledgement; the next one takes the
    // reading.
    form1().session().Timer4Timer();
    // 0xD7 is 215, which the title shows as 21,5: the value is in tenths of a degree, and the
    // comma comes from the Polish locale set in start().
    line_->deliver({0xD7, 0x00});
    form1().session().Timer4Timer();
    EXPECT_EQ(program_->title().text(), "T: 21,5 °C");
}

TEST_F(PortChoiceTest, NoPickerAfterAGoodStartOrWhenNoSerialPortExists) {
    // Each half leaves a single reason for the refusal: first a port is listed but the line
    // opened, then the open failed but there is nothing to list.
    ports_.list = {kUsb};
    start(0);
    EXPECT_FALSE(program_->offerPortChoice());
    program_.reset();

    ports_.list.clear();
    start(ENOENT);
    EXPECT_FALSE(program_->offerPortChoice());
    EXPECT_EQ(picker_.runs, 0);
    EXPECT_TRUE(memory_.saved.empty());
}

TEST_F(PortChoiceTest, ACancelLeavesEverythingAsItWas) {
    ports_.list = {kUsb};
    start(ENOENT);
    picker_.answer = std::nullopt;
    // True means that the picker was shown, not that a port was chosen.
    EXPECT_TRUE(program_->offerPortChoice());
    EXPECT_EQ(picker_.runs, 1);
    EXPECT_FALSE(line_->connected());
    EXPECT_EQ(line_->portName(), "/dev/ttyUSB3");
    EXPECT_TRUE(line_->written.empty());
    // The timer starts only with a greeting, and none was sent.
    EXPECT_FALSE(form1().session().timer4().enabled());
    EXPECT_TRUE(memory_.saved.empty());
    EXPECT_EQ(errors_.texts.size(), 1u);
}

TEST_F(PortChoiceTest, APortThatFailsTooIsExplainedAndStillRemembered) {
    ports_.list = {kUsb};
    start(ENOENT);
    picker_.answer = kUsb.name;
    // failOpen is still set from the start, so the second attempt fails as well; only its reason
    // changes, from 2 to 13.
    picker_.beforeAnswer = [this] { line_->errorCode = EACCES; };
    program_->offerPortChoice();
    ASSERT_EQ(errors_.texts.size(), 2u);
    EXPECT_EQ(errors_.texts[1].substr(0, errors_.texts[1].find('\n')),
              "Unable to open com port (win error code: 13)");
    // The explanation names the chosen port, so the line had taken the new name before the failure
    // was reported.
    EXPECT_NE(errors_.texts[1].find("Brak uprawnień do urządzenia " + kUsb.name),
              std::string::npos);
    EXPECT_FALSE(line_->connected());
    EXPECT_FALSE(form1().session().timer4().enabled());
    // Remembering does not depend on the open succeeding.
    EXPECT_EQ(memory_.saved, (std::vector<std::string>{kUsb.name}));
}

TEST_F(PortChoiceTest, SwitchingAWorkingLineClosesItAndStartsTheLinkAgain) {
    ports_.list = {kUsb, kAcm};
    start(0);
    line_->deliver({0x03, 0x00});
    form1().session().Timer4Timer();  // acknowledged; the measure command is out
    ASSERT_TRUE(form1().session().deviceState().DevicePresent);
    // Drops the bytes sent to the first port, so that the check below sees only what follows the
    // switch.
    line_->written.clear();

    picker_.answer = kAcm.name;
    // Unlike offerPortChoice(), which refuses after a good start, the action runs the picker while
    // the line is working.
    form1().PortActionExecute();
    EXPECT_EQ(picker_.runs, 1);
    EXPECT_EQ(line_->portName(), kAcm.name);
    EXPECT_TRUE(line_->connected());
    // Exactly one greeting and nothing else: no command meant for the old port may follow on the
    // new one.
    EXPECT_EQ(line_->written, (std::vector<std::uint8_t>{3}));
    EXPECT_FALSE(form1().session().deviceState().DevicePresent);  // until the new port answers
    EXPECT_TRUE(form1().session().deviceState().AwaitingAck);
    // A reading asked of the old port will not be answered on the new one, so the request must not
    // stay open across the switch.
    EXPECT_FALSE(form1().session().deviceState().ReadingPending);
    EXPECT_EQ(memory_.saved, (std::vector<std::string>{kAcm.name}));
    EXPECT_TRUE(errors_.texts.empty());
}

TEST_F(PortChoiceTest, ThePortActionIsInTheReportPanesMenuAndOnCtrlP) {
    start(0);
    QAction& action = form1().portAction();
    EXPECT_EQ(action.text().toStdString(), "Port rejestratora...");
    EXPECT_EQ(action.shortcut(), QKeySequence(QStringLiteral("Ctrl+P")));
    EXPECT_TRUE(form1().reportPane().contextActions().contains(&action));

    // The pane's context menu shows the entry; choosing it runs the picker.
    QTimer::singleShot(0, [] {
        // Sending the event below opens the menu, which runs its own event loop until it closes.
        // These steps are therefore queued first and run inside that loop.
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        QAction* entry = nullptr;
        for (QAction* a : menu->actions())
            if (a->text() == QStringLiteral("Port rejestratora...")) entry = a;
        ASSERT_NE(entry, nullptr);
        // Return triggers the active entry, so the entry must be made active before the key is
        // sent.
        menu->setActiveAction(entry);
        QTest::keyClick(menu, Qt::Key_Return);
    });
    QContextMenuEvent event(QContextMenuEvent::Keyboard, QPoint(5, 5),
                            form1().reportPane().mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(&form1().reportPane(), &event);
    // No answer was set, so the picker counts as cancelled and the line stays as it was for the
    // second half.
    EXPECT_EQ(picker_.runs, 1);

    // Ctrl+P while the report pane has the keyboard focus.
    form1().show();
    form1().activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&form1()));
    form1().reportPane().setFocus();
    // The key goes to the pane itself, the widget that would otherwise handle it as typing, so the
    // shortcut has to win over the editor.
    QTest::keyClick(&form1().reportPane(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_EQ(picker_.runs, 2);
    EXPECT_TRUE(form1().reportPane().paneText().find('p') == std::string::npos);
}

// The picker dialog itself, on screen.
class PortPickerDialogTest : public ::testing::Test {
  protected:
    // Runs the real dialog once. The hook copies what the dialog shows into the fixture before act
    // touches it, so those members describe the opening state and not the result of clicks. act
    // has to end the dialog, as the callers do with Open, Cancel or close(), for pick() to return.
    std::optional<std::string> runPicker(const std::string& current,
                                         std::function<void(PortPickerDialog&)> act) {
        QtPortPicker picker;
        picker.setPortInUse(inUse);
        picker.setShownHook([&](PortPickerDialog& dialog) {
            seen = dialog.shownPorts();
            // A test may run the picker several times, and the rows are appended one by one.
            texts.clear();
            auto* list = dialog.findChild<QListWidget*>(QStringLiteral("PortList"));
            for (int i = 0; i < list->count(); ++i)
                texts.push_back(list->item(i)->text().toStdString());
            selectedRow = list->currentRow();
            openEnabled = dialog.findChild<QPushButton*>(QStringLiteral("Open"))->isEnabled();
            // isVisible() is true only when the dialog itself is on screen too, so it has to be
            // read inside the hook.
            noPortsShown = dialog.findChild<QLabel*>(QStringLiteral("NoPorts"))->isVisible();
            title = dialog.windowTitle().toStdString();
            act(dialog);
        });
        return picker.pick(ports, current);
    }
    // Buttons are found by object name and not by caption, so a change of wording or language does
    // not break the tests.
    static void click(PortPickerDialog& dialog, const char* button) {
        dialog.findChild<QPushButton*>(QString::fromLatin1(button))->click();
    }

    ListedPorts ports;
    std::string inUse;
    std::vector<SerialPort> seen;
    std::vector<std::string> texts;
    // QListWidget reports -1 when no row is current, so -2 shows that the hook never ran.
    int selectedRow = -2;
    bool openEnabled = false;
    bool noPortsShown = false;
    std::string title;
};

TEST_F(PortPickerDialogTest, ListsThePortsSelectsTheCurrentOneAndOpensTheChosen) {
    ports.list = {kUsb, kAcm};
    const auto chosen = runPicker("/dev/ttyACM0", [](PortPickerDialog& d) { click(d, "Open"); });
    EXPECT_EQ(title, "Port rejestratora");
    // An entry whose name differs from its device path takes two lines, the last part of the name
    // and then the indented path. kAcm has the same text for both and takes one.
    EXPECT_EQ(texts, (std::vector<std::string>{
                         "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\n    /dev/ttyUSB0",
                         "/dev/ttyACM0"}));
    // Rows count from 0, so this is kAcm, the port passed as current.
    EXPECT_EQ(selectedRow, 1);
    EXPECT_TRUE(openEnabled);
    EXPECT_FALSE(noPortsShown);
    EXPECT_EQ(chosen, std::optional<std::string>("/dev/ttyACM0"));

    // Another row chosen gives its stable name.
    EXPECT_EQ(runPicker("/dev/ttyS0",
                        [](PortPickerDialog& d) {
                            // /dev/ttyS0 is not in the list, so the test picks the row itself. Row
                            // 0 is kUsb, and the result is its by-id name, not /dev/ttyUSB0.
                            d.selectRow(0);
                            click(d, "Open");
                        }),
              std::optional<std::string>(kUsb.name));
}

TEST_F(PortPickerDialogTest, CancelAndTheCloseBoxChooseNothing) {
    ports.list = {kUsb};
    EXPECT_EQ(runPicker("", [](PortPickerDialog& d) { click(d, "Cancel"); }), std::nullopt);
    // close() takes the way of the window's close box and must end like Cancel, without handing
    // back the selected row.
    EXPECT_EQ(runPicker("", [](PortPickerDialog& d) { d.close(); }), std::nullopt);
}

TEST_F(PortPickerDialogTest, WithNoPortsItSaysSoAndRefreshFindsAnAdapterPluggedInMeanwhile) {
    const auto chosen = runPicker("/dev/ttyS0", [this](PortPickerDialog& d) {
        EXPECT_FALSE(d.findChild<QPushButton*>(QStringLiteral("Open"))->isEnabled());
        // Changed while the dialog is open; Refresh has to ask the port list again to see it.
        ports.list = {kAcm};
        click(d, "Refresh");
        EXPECT_TRUE(d.findChild<QPushButton*>(QStringLiteral("Open"))->isEnabled());
        // isVisibleTo() tells whether the label itself has been hidden, apart from the state of
        // the dialog around it.
        EXPECT_FALSE(d.findChild<QLabel*>(QStringLiteral("NoPorts"))->isVisibleTo(&d));
        // No row is picked by the test, so Refresh must also have selected the new port, although
        // the current one, /dev/ttyS0, is not listed.
        click(d, "Open");
    });
    // These members were filled before Refresh was clicked, so they still show the empty list
    // although a port is chosen in the end.
    EXPECT_TRUE(texts.empty());
    EXPECT_FALSE(openEnabled);
    EXPECT_TRUE(noPortsShown);
    EXPECT_EQ(chosen, std::optional<std::string>("/dev/ttyACM0"));
}

TEST(SettingsPortMemoryTest, RemembersInItsFileAndWritesNothingBeforeASave) {
    // The process id keeps parallel runs apart. A folder left by an earlier run with the same id
    // is removed before the test starts.
    const QString dir = QDir::temp().filePath(
        QStringLiteral("kalorvis-settings-%1").arg(QCoreApplication::applicationPid()));
    QDir(dir).removeRecursively();
    const QString file = dir + QStringLiteral("/kalorvis/kalorvis.conf");
    {
        SettingsPortMemory memory(file);
        EXPECT_EQ(memory.load(), "");
        // Loading a missing file gives an empty port and must not create the file as a side
        // effect.
        EXPECT_FALSE(QFileInfo::exists(file));
        memory.save(kUsb.name);
    }
    // A second object reads the port back after the first is gone, so the value has to come from
    // the disk.
    EXPECT_EQ(SettingsPortMemory(file).load(), kUsb.name);
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(), "[General]\nport=" + kUsb.name + "\n");
    QDir(dir).removeRecursively();
}

// The port goes through the settings file's own reader and writer: the
// user's comments and groups stay, and a FIFO in the file's place (which
// once kept the program from ever showing a window) is refused at once.
TEST(SettingsPortMemoryTest, KeepsTheFileAsWrittenAndRefusesAFifoWithoutWaiting) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("kalorvis.conf"));
    // The old port sits below a comment and a foreign group, so a writer that rebuilt the file
    // from its own keys would lose them.
    const std::string before = "; moje\n[limits]\nupper=8\n\n[General]\nport=/dev/ttyS0\n";
    {
        QFile out(file);
        ASSERT_TRUE(out.open(QIODevice::WriteOnly));
        out.write(before.data(), static_cast<qint64>(before.size()));
    }
    SettingsPortMemory memory(file);
    EXPECT_EQ(memory.load(), "/dev/ttyS0");
    memory.save(kAcm.name);
    EXPECT_TRUE(memory.lastSaveKept());
    QFile written(file);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll().toStdString(),
              "; moje\n[limits]\nupper=8\n\n[General]\nport=" + kAcm.name + "\n");

    const QString fifo = dir.filePath(QStringLiteral("fifo.conf"));
    // Opening a FIFO for reading normally blocks until a writer appears, and none does here, so
    // reaching the next check at all is part of the test.
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    SettingsPortMemory onFifo(fifo);
    // Refused input looks the same to the caller as no saved port.
    EXPECT_EQ(onFifo.load(), "");
    onFifo.save(kAcm.name);
    EXPECT_FALSE(onFifo.lastSaveKept());
    struct stat info {};
    ASSERT_EQ(::stat(fifo.toLocal8Bit().constData(), &info), 0);
    // The FIFO must still be there: a save that put a regular file in its place would have
    // destroyed something it does not own.
    EXPECT_TRUE(S_ISFIFO(info.st_mode));
}

TEST(SettingsPortMemoryTest, TheDefaultFileIsInTheUsersConfigurationFolder) {
    // The environment belongs to the whole process, so the old value is kept and put back for the
    // tests that follow.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", "/tmp/kalorvis-config-home");
    EXPECT_EQ(SettingsPortMemory::defaultFilePath().toStdString(),
              "/tmp/kalorvis-config-home/kalorvis/kalorvis.conf");
    // qgetenv() gives a null array for an unset variable and an empty one for a variable set to
    // nothing; the difference decides between removing it and restoring it.
    if (saved.isNull())
        qunsetenv("XDG_CONFIG_HOME");
    else
        qputenv("XDG_CONFIG_HOME", saved);
}

// The port in use, the typed path and a choice that cannot be remembered.
TEST_F(PortChoiceTest, ThePickerIsToldThePortInUseOnlyWhileTheLineWorks) {
    ports_.list = {kUsb};
    start(0, "/tmp/velquist");  // a link of the user's own, found by no search
    picker_.answer = std::nullopt;
    form1().PortActionExecute();
    // The port is passed on although ports_ does not contain it; being open is what counts.
    EXPECT_EQ(picker_.portInUse(), "/tmp/velquist");
    program_.reset();

    start(ENOENT);
    picker_.answer = std::nullopt;
    program_->offerPortChoice();
    // The picker object is the same as before, so an empty string proves that the program cleared
    // the port told earlier instead of leaving it.
    EXPECT_EQ(picker_.portInUse(), "");
}

TEST_F(PortChoiceTest, AChoiceThatCannotBeRememberedIsSaidAndStillUsed) {
    ports_.list = {kUsb, kAcm};
    start(0);
    // Switched off only now, before the choice that triggers the save.
    memory_.keeps = false;
    picker_.answer = kAcm.name;
    form1().PortActionExecute();
    EXPECT_EQ(line_->portName(), kAcm.name);
    EXPECT_TRUE(line_->connected());
    ASSERT_EQ(errors_.texts.size(), 1u);
    // The first line names the port and the file given by place(); the second says that the choice
    // holds for this run and how to give the port next time.
    EXPECT_EQ(errors_.texts[0],
              "Nie można zapamiętać wybranego portu /dev/ttyACM0: nie da się zapisać pliku "
              "/ro/kalorvis/kalorvis.conf.\n"
              "Port /dev/ttyACM0 jest używany teraz, ale przy następnym uruchomieniu trzeba go "
              "wybrać ponownie albo podać w wierszu poleceń (kalorvis PORT).");
}

TEST_F(PortPickerDialogTest, ThePortInUseComesFirstAndSelectedEvenWhenNotFound) {
    ports.list = {kUsb, kAcm};
    // The port in use is moved to the top and marked. One that was not found is added, making
    // three rows; one already listed is not repeated, so two remain.
    struct Case {
        std::string inUse;
        std::vector<std::string> texts;
    } cases[] = {
        {"/tmp/velquist",
         {"/tmp/velquist  (w użyciu)",
          "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\n    /dev/ttyUSB0", "/dev/ttyACM0"}},
        {"/dev/ttyACM0",
         {"/dev/ttyACM0  (w użyciu)",
          "usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\n    /dev/ttyUSB0"}},
        // In use by its device path: listed by its stable name.
        {"/dev/ttyUSB0",
         {"usb-FTDI_FT232R_USB_UART_A50285BI-if00-port0\n    /dev/ttyUSB0  (w użyciu)",
          "/dev/ttyACM0"}},
    };
    for (const Case& c : cases) {
        // runPicker() hands this to the dialog, so it must be set before the call.
        inUse = c.inUse;
        // Enter, as a user keeping the recorder would press it.
        const auto chosen = runPicker("/dev/ttyS0", [](PortPickerDialog& d) { click(d, "Open"); });
        EXPECT_EQ(texts, c.texts) << c.inUse;
        // The current port passed is /dev/ttyS0, which matches no row, so the selection can only
        // come from the port in use.
        EXPECT_EQ(selectedRow, 0) << c.inUse;
        ASSERT_TRUE(chosen.has_value()) << c.inUse;
        // The first two cases return the port in use as given; the third gives /dev/ttyUSB0 and
        // gets the stable name of kUsb back.
        EXPECT_TRUE(*chosen == c.inUse || *chosen == kUsb.name) << *chosen;
        EXPECT_EQ(seen.front().devicePath == c.inUse || seen.front().name == c.inUse, true);
    }
}

TEST_F(PortPickerDialogTest, ATypedPathIsChosenOverTheList) {
    ports.list = {kUsb};
    EXPECT_EQ(runPicker("",
                        [](PortPickerDialog& d) {
                            // Blanks around the path are cut off, so the result is
                            // "/tmp/my-recorder", and it wins over the listed port.
                            d.typePath(QStringLiteral("  /tmp/my-recorder "));
                            click(d, "Open");
                        }),
              std::optional<std::string>("/tmp/my-recorder"));
    // With no port found at all, a typed path can still be opened.
    ports.list.clear();
    // Read inside the dialog after typing, since openEnabled is recorded before act runs and would
    // show the state with nothing typed.
    bool enabledAfterTyping = false;
    EXPECT_EQ(runPicker("",
                        [&](PortPickerDialog& d) {
                            d.typePath(QStringLiteral("/dev/ttyS4"));
                            enabledAfterTyping =
                                d.findChild<QPushButton*>(QStringLiteral("Open"))->isEnabled();
                            click(d, "Open");
                        }),
              std::optional<std::string>("/dev/ttyS4"));
    EXPECT_TRUE(enabledAfterTyping);
}

TEST(SettingsPortMemoryTest, AFolderThatCannotBeWrittenKeepsNothingAndSaysSo) {
    // A plain file where the folder should be: no user, root included, can
    // make the settings file under it.
    const QString blocker = QDir::temp().filePath(
        QStringLiteral("kalorvis-not-a-folder-%1").arg(QCoreApplication::applicationPid()));
    {
        // Opening for writing creates the file, and the end of the block closes it before the
        // settings object is made.
        QFile file(blocker);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    SettingsPortMemory memory(blocker + QStringLiteral("/kalorvis/kalorvis.conf"));
    // Nothing has been tried yet, so nothing has failed; the answer says something about a save
    // only after save() was called.
    EXPECT_TRUE(memory.lastSaveKept());
    memory.save(kUsb.name);
    EXPECT_FALSE(memory.lastSaveKept());
    // The path is reported even though the file could not be made, since the message to the user
    // has to name it.
    EXPECT_EQ(memory.place(), (blocker + QStringLiteral("/kalorvis/kalorvis.conf")).toStdString());
    QFile::remove(blocker);
}

}  // namespace
}  // namespace kalorvis::testing_support
