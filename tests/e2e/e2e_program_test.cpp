// End to end: the program's windows with the real serial line (ComPort on
// "COM1", pointed at the recorder emulator's pseudo-terminal through
// KALORVIS_COM1) and the real event loop.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEventLoop>
#include <QMessageBox>
#include <QTimer>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sstream>

#include "app/recorder/form2_busy.h"
#include "app/recorder/form6_no_device.h"
#include "app/recorder/report_pane.h"
#include "app/shell/program.h"
#include "device/timing.h"
#include "platform/com_port.h"
#include "platform/widgets/qt_timer.h"
#include "platform/widgets/vr_matrix.h"
#include "platform/widgets/vr_meter.h"
#include "report/report_renderer.h"
#include "tests/e2e/run_until.h"
#include "tests/support/counting_line.h"
#include "tests/support/port_link.h"
#include "tools/recorder_emulator.h"

namespace kalorvis {
namespace {

using namespace std::chrono_literals;

using testing_support::runUntil;

void runFor(std::chrono::milliseconds time) {
    runUntil([] { return false; }, time);
}

std::vector<std::string> splitPane(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    for (std::size_t at; (at = text.find("\r\n", start)) != std::string::npos; start = at + 2)
        lines.push_back(text.substr(start, at - start));
    if (start < text.size()) lines.push_back(text.substr(start));
    return lines;
}

// The program as main() builds it, on the real line and the real error box,
// whose boxes are recorded and closed as soon as they are up.
class EndToEndTest : public ::testing::Test {
  protected:
    void startProgram(const std::string& com1) {
        ::setenv("KALORVIS_COM1", com1.c_str(), 1);
        Program::Options options;
        options.locale = LocaleInfo::polish();
        // The real line on "COM1", with its openings counted.
        options.makeLine = [this](UiDispatcher& ui) -> std::unique_ptr<SerialLine> {
            return std::make_unique<testing_support::CountingLine>(
                std::make_unique<ComPort>("COM1", ui), opens_);
        };
        program_ = std::make_unique<Program>(std::move(options));
        program_->qtErrorBox().setShownHook([this](QMessageBox& box) {
            boxes_.push_back({box.windowTitle().toStdString(), box.text().toStdString()});
            box.accept();
        });
        program_->createWindows();
        mainShownAfterBoxes_ = boxes_.size();
        program_->showMainWindow();
    }
    void TearDown() override {
        program_.reset();
        ::unsetenv("KALORVIS_COM1");
    }

    TForm1& form1() { return program_->form1(); }
    std::string text(const char* display) {
        return form1().findChild<VrMatrix*>(display)->text().toStdString();
    }

    struct Box {
        std::string caption;
        std::string text;
    };
    // The emulator behind `link_`, the port's stable name; reset() takes it away.
    std::unique_ptr<emu::RecorderEmulator> recorder_;
    testing_support::PortLink link_;
    void plugIn(emu::EmulatorOptions options) {
        recorder_ = std::make_unique<emu::RecorderEmulator>(std::move(options));
        recorder_->start();
        link_.pointTo(recorder_->slavePath());
    }
    // The adapter pulled: the recorder and its name go; the line notices.
    void pullCable() {
        link_.remove();
        recorder_.reset();
        ASSERT_TRUE(runUntil([&] { return form1().session().line().failed(); }));
    }
    bool readingShows(const std::string& display) {
        return runUntil([&] { return text("Wysw") == display; });
    }
    std::size_t boxesWith(const std::string& prefix) const {
        std::size_t n = 0;
        for (const Box& box : boxes_) n += box.text.rfind(prefix, 0) == 0 ? 1 : 0;
        return n;
    }

    std::vector<Box> boxes_;
    std::size_t mainShownAfterBoxes_ = 0;
    int opens_ = 0;
    std::unique_ptr<Program> program_;
};

TEST_F(EndToEndTest, StartUpReadingShowsTheTemperatureEverywhere) {
    emu::EmulatorOptions options;
    options.temperatureTenths = 215;
    emu::RecorderEmulator recorder(options);
    recorder.start();
    startProgram(recorder.slavePath());

    ASSERT_TRUE(runUntil([&] { return program_->title().text() == "T: 21,5 °C"; }))
        << "title: " << program_->title().text();
    EXPECT_EQ(form1().windowIconText().toStdString(), "T: 21,5 °C");
    EXPECT_EQ(form1().windowTitle().toStdString(), "Kalorvis v1.2");
    EXPECT_EQ(text("Wysw"), " T: 21,5 C");
    EXPECT_EQ(form1().findChild<VrMeter*>("Meter")->position(), 22);
    EXPECT_TRUE(form1().session().deviceState().DevicePresent);
    EXPECT_TRUE(boxes_.empty());
    EXPECT_FALSE(program_->form6().isVisible());
}

TEST_F(EndToEndTest, DownloadWithTabBytesInsideFillsThePaneWithTheWholeReport) {
    // Day 9, hour 9 and the sample 26.5 (bytes 09 01) all put the event
    // character into the transfer before its end; replies paced at 4800 baud.
    emu::EmulatorOptions options;
    options.logStart = {3, 9, 9, 40};
    options.samples = {215, 265, -53, 265, 0, 2499, -2500};
    for (int i = 0; i < 100; ++i) options.samples.push_back(static_cast<std::int16_t>(200 + i));
    options.paced = true;
    emu::RecorderEmulator recorder(options);
    recorder.start();
    startProgram(recorder.slavePath());
    ASSERT_TRUE(runUntil([&] { return form1().session().deviceState().DevicePresent; }));

    form1().BitBtn2Click();
    ASSERT_TRUE(runUntil([&] { return form1().session().deviceState().LogReady; }));
    EXPECT_FALSE(program_->form2().isVisible());
    EXPECT_TRUE(boxes_.empty());

    // The pane holds exactly the report of that log, each line ended by CR LF.
    DeviceState expected;
    expected.StartMonth = 3;
    expected.StartDay = 9;
    expected.LogHour = 9;
    expected.LogMinute = 40;
    int entry = 1;
    for (std::int16_t s : options.samples) expected.Samples[entry++] = wordToTemperature(s);
    expected.Samples[entry] = wordToTemperature(LogTerminator);
    expected.SampleEnd = static_cast<std::int16_t>(entry);
    const auto lines = RenderLogReport(expected, SystemClock().localNow(), LocaleInfo::polish());
    const std::string pane = form1().reportPane().paneText();
    ASSERT_EQ(pane.substr(pane.size() - 2), "\r\n");
    const auto shown = splitPane(pane);
    ASSERT_EQ(shown.size(), lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
        EXPECT_EQ(shown[i], lines[i]) << "line " << i;
    }
    EXPECT_NE(pane.find("26,5 °C"), std::string::npos);
    EXPECT_EQ(form1().session().deviceState().SampleEnd,
              static_cast<std::int16_t>(options.samples.size() + 1));
}

TEST_F(EndToEndTest, NoDeviceGivesOneErrorBoxThenTheMainWindowWithARunningClock) {
    startProgram("/dev/kalorvis-no-such-port");
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(mainShownAfterBoxes_, 1u);  // the box came before the main window
    EXPECT_EQ(boxes_[0].caption, "");
    EXPECT_EQ(boxes_[0].text.rfind("Unable to open com port (win error code: ", 0), 0u)
        << boxes_[0].text;
    EXPECT_TRUE(form1().isVisible());
    EXPECT_FALSE(form1().session().line().connected());

    ASSERT_TRUE(runUntil([&] { return !text("Wyswgodz").empty(); }, 5000ms));
    const std::string first = text("Wyswgodz");
    EXPECT_TRUE(runUntil([&] { return text("Wyswgodz") != first; }, 5000ms));
    EXPECT_TRUE(text("Wysw").empty());
    EXPECT_FALSE(program_->form6().isVisible());  // no greeting, so no no-device notice
    EXPECT_EQ(boxes_.size(), 1u);
}

TEST_F(EndToEndTest, HangUpDuringTheLogLeavesNoHalfReport) {
    emu::EmulatorOptions options;
    options.fault = emu::Fault::HangupDuringLog;
    options.logStart = {3, 15, 14, 40};
    for (int i = 0; i < 60; ++i) options.samples.push_back(static_cast<std::int16_t>(210 + i));
    emu::RecorderEmulator recorder(options);
    recorder.start();
    startProgram(recorder.slavePath());
    ASSERT_TRUE(runUntil([&] { return form1().session().deviceState().DevicePresent; }));
    const std::string paneBefore = form1().reportPane().paneText();

    form1().BitBtn2Click();
    ASSERT_TRUE(runUntil([&] { return recorder.counters().hungUp; }));
    // The download ends with the read's error, once, and the busy window goes:
    // wait for the box (a loaded machine may be late), then give a second
    // box time to come if one would.
    ASSERT_TRUE(runUntil([&] { return !boxes_.empty(); }, 30s));
    runFor(1500ms);
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text.rfind("ReadFile function failed", 0), 0u) << boxes_[0].text;
    EXPECT_FALSE(program_->form2().isVisible());
    EXPECT_FALSE(form1().session().deviceState().LogReady);
    EXPECT_EQ(form1().reportPane().paneText(), paneBefore);
}

const std::string kPortGone = "Unable to open com port (win error code: 2)";

// An open failure's box explains itself on a second line; the first is the
// line's own error text.
std::string firstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

emu::EmulatorOptions recorderAt(std::int16_t tenths) {
    emu::EmulatorOptions options;
    options.temperatureTenths = tenths;
    return options;
}

TEST_F(EndToEndTest, RecorderBackOnTheSameLinkIsReadWithoutRestart) {
    plugIn(recorderAt(215));
    startProgram(link_.path());
    ASSERT_TRUE(readingShows(" T: 21,5 C"));

    pullCable();
    form1().BitBtn1Click();
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(firstLine(boxes_[0].text), kPortGone);
    EXPECT_EQ(boxes_[0].caption, "T: 21,5 °C");
    EXPECT_EQ(text("Wysw"), " T: 21,5 C");

    plugIn(recorderAt(-53));
    form1().BitBtn1Click();
    EXPECT_TRUE(readingShows(" T: -5,3 C"));
    EXPECT_EQ(program_->title().text(), "T: -5,3 °C");
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_FALSE(program_->form6().isVisible());
    EXPECT_EQ(opens_, 3);  // start-up, the click while away, the click after
}

TEST_F(EndToEndTest, CyclicReadingRidesOutAnOutageWithOneBox) {
    plugIn(recorderAt(215));
    startProgram(link_.path());
    ASSERT_TRUE(readingShows(" T: 21,5 C"));
    form1().BitBtn8Click();
    int ticks = 0;
    QObject::connect(form1().session().timer2().findChild<QTimer*>(), &QTimer::timeout,
                     [&ticks] { ++ticks; });

    pullCable();
    // Three cyclic ticks into the outage, however long a loaded machine
    // takes to fire them: one box for all of them.
    ASSERT_TRUE(runUntil([&ticks] { return ticks >= 3; }, 60s));
    runFor(500ms);
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxesWith(kPortGone) + boxesWith("ReadFile function failed"), boxes_.size());

    plugIn(recorderAt(-53));
    EXPECT_TRUE(readingShows(" T: -5,3 C"));
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_TRUE(form1().session().timer2().enabled());
    EXPECT_FALSE(program_->form6().isVisible());
}

TEST_F(EndToEndTest, StartedBeforeTheRecorderTriesOncePerTickThenTakesItUp) {
    // No recorder yet, and its name does not exist: one box at start-up.
    startProgram(link_.path());
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(firstLine(boxes_[0].text), kPortGone);
    int ticks = 0;
    QObject::connect(form1().session().timer2().findChild<QTimer*>(), &QTimer::timeout,
                     [&ticks] { ++ticks; });
    form1().BitBtn8Click();

    // Over a minute with the port away: one opening per cyclic tick, nothing
    // in between, and no further box. Fifteen ticks are due in 61 s; a loaded
    // machine may fire fewer, so the run lasts until 14 have come.
    runFor(std::chrono::seconds(61));
    ASSERT_TRUE(runUntil([&ticks] { return ticks >= 14; }, std::chrono::seconds(60)));
    std::printf("[ measure ] away with cyclic reading on: %d ticks, %d openings\n", ticks,
                opens_ - 1);
    EXPECT_EQ(opens_, 1 + ticks);
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_FALSE(form1().session().timer4().enabled());

    // The recorder appears: the next tick takes the port up.
    plugIn(recorderAt(215));
    EXPECT_TRUE(readingShows(" T: 21,5 C"));
    EXPECT_EQ(boxes_.size(), 1u);
    EXPECT_TRUE(form1().session().deviceState().DevicePresent);
}

TEST_F(EndToEndTest, RecorderPulledMidDownloadEndsItWithOneBoxAndTheNextRequestIsHandled) {
    auto options = recorderAt(215);
    options.logStart = {3, 15, 14, 40};
    for (int i = 0; i < 399; ++i)
        options.samples.push_back(static_cast<std::int16_t>(200 + i % 50));
    options.paced = true;  // 1.7 s for the whole transfer
    plugIn(options);
    startProgram(link_.path());
    ASSERT_TRUE(readingShows(" T: 21,5 C"));
    const std::string paneBefore = form1().reportPane().paneText();

    form1().BitBtn2Click();
    ASSERT_TRUE(program_->form2().isVisible());
    ASSERT_TRUE(runUntil([&] { return recorder_->counters().bytesSent >= 300; }));
    pullCable();

    // Within a step of the download's watch, not minutes.
    EXPECT_TRUE(runUntil([&] { return !program_->form2().isVisible(); }, 2000ms));
    ASSERT_EQ(boxes_.size(), 1u);
    EXPECT_EQ(boxes_[0].text, "ReadFile function failed (win error code: 5)");
    EXPECT_FALSE(form1().session().deviceState().LogReady);
    EXPECT_EQ(form1().reportPane().paneText(), paneBefore);

    // The next request is handled: it tries the port and says it is away.
    form1().BitBtn1Click();
    ASSERT_EQ(boxes_.size(), 2u);
    EXPECT_EQ(firstLine(boxes_[1].text), kPortGone);
    EXPECT_FALSE(program_->form2().isVisible());

    // Back: reading and download work again.
    options.temperatureTenths = -53;
    plugIn(options);
    form1().BitBtn1Click();
    ASSERT_TRUE(readingShows(" T: -5,3 C"));
    form1().BitBtn2Click();
    EXPECT_TRUE(runUntil([&] { return form1().session().deviceState().LogReady; }));
    EXPECT_FALSE(program_->form2().isVisible());
    EXPECT_EQ(boxes_.size(), 2u);
}

TEST_F(EndToEndTest, StalledDownloadEndsWithTheNoticeAfterFiveSilentSeconds) {
    auto options = recorderAt(215);
    for (int i = 0; i < 399; ++i) options.samples.push_back(static_cast<std::int16_t>(200));
    options.paced = true;
    plugIn(options);
    startProgram(link_.path());
    ASSERT_TRUE(readingShows(" T: 21,5 C"));

    form1().BitBtn2Click();
    ASSERT_TRUE(runUntil([&] { return recorder_->counters().bytesSent >= 300; }));
    recorder_->stop();  // the recorder stops sending; the line stays
    const auto stalled = std::chrono::steady_clock::now();
    runFor(4000ms);
    EXPECT_TRUE(program_->form2().isVisible());
    // Due a second after that; a loaded machine may run the timer late.
    ASSERT_TRUE(runUntil([&] { return program_->form6().isVisible(); }, 30s));
    const auto took = std::chrono::steady_clock::now() - stalled;
    EXPECT_FALSE(program_->form2().isVisible());
    EXPECT_GE(took, std::chrono::milliseconds(kDownloadSilenceMs - 500));
    EXPECT_TRUE(boxes_.empty());
    EXPECT_FALSE(form1().session().deviceState().LogReady);

    // The next request reads as usual.
    recorder_->setTemperatureTenths(-53);
    recorder_->start();
    form1().BitBtn1Click();
    EXPECT_TRUE(readingShows(" T: -5,3 C"));
    EXPECT_TRUE(boxes_.empty());
}

}  // namespace
}  // namespace kalorvis
