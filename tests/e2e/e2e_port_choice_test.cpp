// End to end: choosing the recorder's port with the real serial line and the
// recorder emulator. A start on a missing port explains itself and offers
// the ports present; the one chosen in the picker dialog is opened and
// greeted as at start-up, and remembered; the picker also moves a working
// program to another recorder.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstdlib>

#include "app/recorder/port_memory.h"
#include "app/recorder/port_picker.h"
#include "app/shell/program.h"
#include "platform/widgets/qt_timer.h"
#include "tests/e2e/run_until.h"
#include "tools/pty_link.h"
#include "tools/recorder_emulator.h"

namespace kalorvis {
namespace {

using namespace std::chrono_literals;

using testing_support::runUntil;

class ListedPorts final : public SerialPortList {
  public:
    std::vector<SerialPort> ports() const override { return list; }
    std::vector<SerialPort> list;
};

class RecordingMemory final : public PortMemory {
  public:
    std::string load() const override { return saved.empty() ? "" : saved.back(); }
    void save(const std::string& port) override { saved.push_back(port); }
    std::vector<std::string> saved;
};

emu::EmulatorOptions recorderAt(std::int16_t tenths) {
    emu::EmulatorOptions options;
    options.temperatureTenths = tenths;
    options.paced = false;
    return options;
}

class PortChoiceEndToEnd : public ::testing::Test {
  protected:
    PortChoiceEndToEnd() {
        linkDir_ = QDir::temp().filePath(
            QStringLiteral("kalorvis-by-id-%1").arg(QCoreApplication::applicationPid()));
        QDir().mkpath(linkDir_);
    }
    ~PortChoiceEndToEnd() override {
        program_.reset();
        QDir(linkDir_).removeRecursively();
    }

    void startProgram(const std::string& port) {
        Program::Options options;
        options.locale = LocaleInfo::polish();
        options.portName = port;
        options.serialPorts = &ports_;
        options.portMemory = &memory_;
        program_ = std::make_unique<Program>(std::move(options));
        program_->qtErrorBox().setShownHook([this](QMessageBox& box) {
            boxes_.push_back(box.text().toStdString());
            box.accept();
        });
        program_->createWindows();
    }
    std::string link(const char* name) const { return (linkDir_ + "/" + name).toStdString(); }

    QString linkDir_;
    ListedPorts ports_;
    RecordingMemory memory_;
    std::vector<std::string> boxes_;
    std::unique_ptr<Program> program_;
};

TEST_F(PortChoiceEndToEnd, AMissingPortIsExplainedAndThePickedOneReadsTheRecorder) {
    emu::RecorderEmulator recorder(recorderAt(183));
    recorder.start();
    emu::PtyLink stable(link("usb-Velquist_Recorder_0042-if00"), recorder.slavePath());
    ports_.list = {{stable.path(), recorder.slavePath()}};

    int pickerRuns = 0;
    std::vector<std::string> listed;
    startProgram("/dev/kalorvis-no-such-port");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0],
              "Unable to open com port (win error code: 2)\n"
              "Nie ma urządzenia /dev/kalorvis-no-such-port. Porty szeregowe w systemie: " +
                  recorder.slavePath() + "; wybierz port rejestratora klawiszami Ctrl+P.");

    // The dialog on screen, answered as the user would: the one port is
    // selected already, "Otwórz" opens it.
    program_->qtPortPicker().setShownHook([&](PortPickerDialog& dialog) {
        ++pickerRuns;
        for (const SerialPort& port : dialog.shownPorts()) listed.push_back(port.name);
        dialog.findChild<QPushButton*>(QStringLiteral("Open"))->click();
    });
    EXPECT_TRUE(program_->offerPortChoice());
    program_->showMainWindow();
    EXPECT_EQ(pickerRuns, 1);
    EXPECT_EQ(listed, (std::vector<std::string>{stable.path()}));

    ASSERT_TRUE(runUntil([&] { return program_->title().text() == "T: 18,3 °C"; }))
        << program_->title().text();
    EXPECT_TRUE(program_->form1().session().line().connected());
    EXPECT_EQ(recorder.counters().greetings, 1);
    EXPECT_EQ(memory_.saved, (std::vector<std::string>{stable.path()}));
    EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(PortChoiceEndToEnd, ThePickerMovesAWorkingProgramToAnotherRecorder) {
    emu::RecorderEmulator first(recorderAt(215));
    emu::RecorderEmulator second(recorderAt(-53));
    first.start();
    second.start();
    ports_.list = {{first.slavePath(), first.slavePath()},
                   {second.slavePath(), second.slavePath()}};

    startProgram(first.slavePath());
    program_->showMainWindow();
    ASSERT_TRUE(runUntil([&] { return program_->title().text() == "T: 21,5 °C"; }));

    program_->qtPortPicker().setShownHook([](PortPickerDialog& dialog) {
        dialog.selectRow(1);
        dialog.findChild<QPushButton*>(QStringLiteral("Open"))->click();
    });
    program_->form1().PortActionExecute();
    ASSERT_TRUE(runUntil([&] { return program_->title().text() == "T: -5,3 °C"; }))
        << program_->title().text();
    EXPECT_EQ(second.counters().greetings, 1);
    // The first recorder's line was given up: a new reading goes to the second.
    const int firstGreetings = first.counters().greetings;
    // (A click during an exchange is ignored; on a busy machine an answer can
    // come too late for the exchange, so the test asks until one is read.)
    ASSERT_TRUE(runUntil([&] {
        if (second.counters().measures >= 2) return true;
        if (!program_->form1().session().timer4().enabled()) program_->form1().BitBtn1Click();
        return false;
    }));
    EXPECT_EQ(first.counters().greetings, firstGreetings);
    EXPECT_EQ(memory_.saved, (std::vector<std::string>{second.slavePath()}));
    EXPECT_TRUE(boxes_.empty());
}

}  // namespace
}  // namespace kalorvis
