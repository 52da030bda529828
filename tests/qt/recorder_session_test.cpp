// The recorder's session on its own: no window, only a display that records
// what it is shown (or none at all), driven by hand on a line in memory.

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "app/recorder/recorder_session.h"
#include "device/timing.h"
#include "platform/widgets/qt_timer.h"
#include "tests/qt/main_window_fixture.h"
#include "tests/support/fake_recorder.h"
#include "tests/support/fake_serial_line.h"
#include "tests/support/recording_view.h"

namespace kalorvis {
namespace {

using testing_support::FakeSerialLine;
using testing_support::logTransferBytes;
using testing_support::RecordingErrorBox;
using testing_support::RecordingView;
using testing_support::SetClock;

// Runs RecorderSession step by step without a window: tests deliver bytes to a line in memory and
// call the timer and button handlers themselves. The constructor connects the session's signals,
// download keeper and quiet failure handler to vectors, which the tests then compare with what
// they expect. A display takes part only where a test calls setDisplay. The order is start, then
// completeReading, then the action under test, since line_ is null until the session has asked for
// its line.
class RecorderSessionTest : public ::testing::Test {
  protected:
    RecorderSessionTest() {
        session_ = std::make_unique<RecorderSession>(RecorderSessionServices{
            errors_, clock_, locale_, [this](UiDispatcher&) -> std::unique_ptr<SerialLine> {
                auto line = std::make_unique<FakeSerialLine>();
                // The session owns the line; line_ only borrows it, so that tests can deliver
                // bytes and look at what was written.
                line_ = line.get();
                return line;
            }});
        QObject::connect(session_.get(), &RecorderSession::readingCompleted,
                         [this](qint64 value) { readings_.push_back(value); });
        QObject::connect(session_.get(), &RecorderSession::cyclicSwitched,
                         [this](bool on) { cyclic_.push_back(on); });
        session_->setDownloadKeeper(
            [this](const LogTransfer&, std::span<const std::uint8_t> raw, bool quiet) {
                // Notes how many reports the display had been given at this moment, which lets a
                // test prove that keeping comes before showing. The text returned is the error,
                // and an empty one means the log was kept.
                kept_.push_back({quiet, raw.size(), display_.reportReplaced});
                return keepError_;
            });
        session_->setQuietFailureHandler([this](QuietDownloadFailure why, const std::string&) {
            quietFailures_.push_back(why);
        });
    }

    // The link start-up; the protocol's steps are then taken by hand.
    void start() {
        session_->FormCreate();
        // With the timer off, no step can happen by itself between two lines of a test;
        // Timer4Timer is called by hand instead.
        session_->timer4().setEnabled(false);
    }
    // Greeting acknowledged, 21.5 degrees read.
    void completeReading() {
        // Each answer is two bytes, low byte first, and takes effect at the Timer4Timer call after
        // it: 0xD7 0x00 is 215 tenths, or 21.5 degrees.
        line_->deliver({0x03, 0x00});
        session_->Timer4Timer();
        line_->deliver({0xD7, 0x00});
        session_->Timer4Timer();
    }
    long downloadCommands() const {
        // Counts the command's byte in everything written to the line since it was made, not just
        // since the last action.
        return std::count(line_->written.begin(), line_->written.end(), cmdDownloadLog);
    }

    struct Kept {
        bool quiet;
        std::size_t byteCount;
        int reportsBefore;
    };
    LocaleInfo locale_ = LocaleInfo::polish();
    SetClock clock_;
    RecordingErrorBox errors_;
    // Built from clock_ and locale_, so it must stay declared after them.
    RecordingView display_{clock_, locale_};
    FakeSerialLine* line_ = nullptr;
    std::vector<qint64> readings_;
    std::vector<bool> cyclic_;
    std::vector<Kept> kept_;
    std::string keepError_;
    std::vector<QuietDownloadFailure> quietFailures_;
    // Declared last and so destroyed first, while the vectors, error box and display that its
    // callbacks use still exist.
    std::unique_ptr<RecorderSession> session_;
};

const std::vector<std::uint8_t> kLog = logTransferBytes(3, 15, 14, 40, {212, 213});

TEST_F(RecorderSessionTest, ReadsAndHandsTheReadingOnWithNoDisplayAtAll) {
    start();
    completeReading();
    session_->BitBtn8Click();
    // Readings are handed on in ten-thousandths of a degree: 21.5 becomes 215000.
    EXPECT_EQ(readings_, std::vector<qint64>{215000});
    EXPECT_EQ(cyclic_, std::vector<bool>{true});
    EXPECT_TRUE(session_->cyclicOn());
    EXPECT_TRUE(session_->deviceState().DevicePresent);
    EXPECT_TRUE(errors_.texts.empty());
}

TEST_F(RecorderSessionTest, TheDisplayShowsAndTheEventsGoToTheListenersOnly) {
    session_->setDisplay(&display_);
    start();
    completeReading();
    ASSERT_TRUE(display_.temperatureText.has_value());
    EXPECT_NE(display_.temperatureText->find("21,5"), std::string::npos);
    EXPECT_TRUE(display_.readings.empty());  // the reading went to the listeners
    EXPECT_EQ(readings_.size(), 1u);

    // Detached, the display is shown nothing more; the listeners still hear.
    session_->setDisplay(nullptr);
    // A copy, because the display's own text is what must stay unchanged during the second
    // reading.
    const std::string shown = *display_.temperatureText;
    session_->BitBtn1Click();
    line_->deliver({0x03, 0x00});
    session_->Timer4Timer();
    line_->deliver({0xC8, 0x00});  // 20.0
    session_->Timer4Timer();
    EXPECT_EQ(*display_.temperatureText, shown);
    EXPECT_EQ(readings_, (std::vector<qint64>{215000, 200000}));
}

TEST_F(RecorderSessionTest, AClickedDownloadIsKeptBeforeItsReportIsShown) {
    session_->setDisplay(&display_);
    start();
    completeReading();
    session_->BitBtn2Click();
    EXPECT_TRUE(display_.busyVisible);
    line_->deliver(kLog);
    // The log is handled entirely within deliver; no event loop has to run before the keeper and
    // the display have been called.
    ASSERT_EQ(kept_.size(), 1u);
    EXPECT_FALSE(kept_[0].quiet);
    EXPECT_EQ(kept_[0].byteCount, kLog.size());
    // Zero reports shown when the keeper ran, one afterwards: the log is kept first.
    EXPECT_EQ(kept_[0].reportsBefore, 0);
    EXPECT_EQ(display_.reportReplaced, 1);
    EXPECT_FALSE(display_.busyVisible);
    EXPECT_TRUE(session_->deviceState().LogReady);
    EXPECT_TRUE(errors_.texts.empty());
}

TEST_F(RecorderSessionTest, AClickedDownloadThatCouldNotBeKeptIsToldAfterItsReport) {
    session_->setDisplay(&display_);
    keepError_ = "Nie zapisano pobranego raportu w archiwum.";
    start();
    completeReading();
    session_->BitBtn2Click();
    line_->deliver(kLog);
    EXPECT_EQ(display_.reportReplaced, 1);
    EXPECT_TRUE(errors_.texts.empty());  // not inside the line's handler
    // The message is queued, so it appears only once events are processed.
    QCoreApplication::processEvents();
    ASSERT_EQ(errors_.texts.size(), 1u);
    EXPECT_NE(errors_.texts[0].find(keepError_.substr(0, 20)), std::string::npos);
}

TEST_F(RecorderSessionTest, AQuietDownloadIsKeptAndShowsNothing) {
    session_->setDisplay(&display_);
    start();
    completeReading();
    EXPECT_TRUE(session_->fetchLogQuietly());
    EXPECT_EQ(downloadCommands(), 1);
    line_->deliver(kLog);
    ASSERT_EQ(kept_.size(), 1u);
    EXPECT_TRUE(kept_[0].quiet);
    EXPECT_EQ(display_.reportReplaced, 0);
    EXPECT_EQ(display_.busyShown, 0);
    // A quiet download leaves LogReady alone, so it does not pass for a log the user asked for.
    EXPECT_FALSE(session_->deviceState().LogReady);
    EXPECT_TRUE(quietFailures_.empty());
    EXPECT_TRUE(errors_.texts.empty());
}

TEST_F(RecorderSessionTest, APulledLineFailsAQuietDownloadQuietlyAndAClickBringsItBack) {
    session_->setDisplay(&display_);
    start();
    completeReading();
    // Both flags are needed: the open line stops working, and an attempt to open it again fails
    // too.
    line_->gone = true;
    line_->failOpen = true;
    // The result is true although the download fails; the failure is told through the handler
    // before the call returns, and no download command reaches the line.
    EXPECT_TRUE(session_->fetchLogQuietly());
    EXPECT_EQ(quietFailures_, std::vector<QuietDownloadFailure>{QuietDownloadFailure::LineError});
    EXPECT_EQ(downloadCommands(), 0);
    EXPECT_TRUE(errors_.texts.empty());

    session_->BitBtn1Click();  // the user asked: the box says why
    EXPECT_EQ(errors_.texts.size(), 1u);

    line_->failOpen = false;  // plugged in again
    session_->BitBtn1Click();
    EXPECT_TRUE(session_->line().connected());
    EXPECT_FALSE(session_->line().failed());
    completeReading();
    EXPECT_EQ(readings_.size(), 2u);
    // Still the one message from the failed click: coming back adds no other.
    EXPECT_EQ(errors_.texts.size(), 1u);
}

TEST_F(RecorderSessionTest, ShuttingDownClosesTheLineAndStopsItsTimers) {
    start();
    completeReading();
    // Cyclic reading is switched on first, so that shutting down has ongoing work to stop.
    session_->BitBtn8Click();
    session_->shutDown();
    EXPECT_FALSE(session_->line().connected());
    EXPECT_FALSE(session_->timer2().enabled());
    EXPECT_FALSE(session_->timer4().enabled());
}

}  // namespace
}  // namespace kalorvis
