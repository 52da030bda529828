// The statistics button, and the About and Help buttons: which window each
// shows, and that the figures always describe the last downloaded log.

#include <QTemporaryDir>

#include "app/recorder/form2_busy.h"
#include "app/recorder/form3_statistics.h"
#include "app/recorder/form4_no_data.h"
#include "app/recorder/form5_about.h"
#include "app/recorder/form6_no_device.h"
#include "app/recorder/form7_help.h"
#include "app/recorder/report_pane.h"
#include "platform/widgets/vr_matrix.h"
#include "tests/qt/main_window_fixture.h"
#include "tests/support/fake_recorder.h"

namespace kalorvis::testing_support {
namespace {

// Drives the main window by calling its button handlers directly and checks which other windows
// become visible and what their displays say. SetUp creates the windows; a test that needs a log
// calls download, which feeds bytes to the line in memory, and shown then reads a display on form3
// by its object name. TearDown hides the windows that a click may have opened.
class MainWindowStatisticsTest : public MainWindowTest {
  protected:
    void SetUp() override { createWindows(); }
    void TearDown() override {
        for (QWidget* w :
             {static_cast<QWidget*>(&program_->form3()), static_cast<QWidget*>(&program_->form4()),
              static_cast<QWidget*>(&program_->form5()), static_cast<QWidget*>(&program_->form7())})
            w->hide();
    }

    // A temperature reading is completed before the click that asks for the log, whose bytes then
    // arrive in one piece. Samples are in tenths of a degree, so 212 stands for 21,2. The closing
    // processEvents runs what was queued while the bytes were handled, so callers see the settled
    // state.
    void download(const std::vector<std::int16_t>& samples) {
        completeReading({0xD7, 0x00});
        form1().BitBtn2Click();
        line().deliver(logTransferBytes(3, 15, 14, 40, samples));
        QCoreApplication::processEvents();
    }
    std::string shown(const char* display) {
        return program_->form3().findChild<VrMatrix*>(display)->text().toStdString();
    }
};

TEST_F(MainWindowStatisticsTest, BeforeAnyDownloadTheNoDataNoticeIsShown) {
    form1().BitBtn10Click();
    EXPECT_TRUE(program_->form4().isVisible());
    EXPECT_FALSE(program_->form3().isVisible());
}

TEST_F(MainWindowStatisticsTest, AfterADownloadTheFiguresAreShown) {
    download({212, 213});
    ASSERT_TRUE(form1().session().deviceState().LogReady);
    form1().BitBtn10Click();
    EXPECT_TRUE(program_->form3().isVisible());
    EXPECT_FALSE(program_->form4().isVisible());
    EXPECT_EQ(shown("Wyswmax"), " 21,3 C");
    EXPECT_EQ(shown("Wyswmin"), " 21,2 C");
    // The mean of 212 and 213 is 212.5 tenths, and 21,2 is expected: the half is not rounded up.
    EXPECT_EQ(shown("Wyswavr"), " 21,2 C");
}

TEST_F(MainWindowStatisticsTest, ClearingThePaneOrOpeningAFileKeepsTheLastLogsFigures) {
    download({220, 240});
    QTemporaryDir dir;
    const std::string file = dir.filePath("other.txt").toStdString();
    dialogs_.saveAnswer = file;
    // The replaced text goes into the file that is opened again below, so that file has no
    // temperatures from which the figures could come.
    form1().replaceReportLines({"something else"});
    form1().BitBtn4Click();

    form1().BitBtn9Click();
    form1().BitBtn10Click();
    EXPECT_EQ(shown("Wyswmax"), " 24 C");
    // The mean of 220 and 240 is 230 tenths; whole degrees are shown without a decimal part.
    EXPECT_EQ(shown("Wyswavr"), " 23 C");

    dialogs_.openAnswer = file;
    form1().BitBtn5Click();
    form1().BitBtn10Click();
    EXPECT_EQ(shown("Wyswmin"), " 22 C");
    EXPECT_FALSE(program_->form4().isVisible());
}

TEST_F(MainWindowStatisticsTest, AboutAndHelpButtonsShowTheirWindows) {
    form1().BitBtn7Click();
    EXPECT_TRUE(program_->form5().isVisible());
    form1().BitBtn6Click();
    EXPECT_TRUE(program_->form7().isVisible());
}

TEST_F(MainWindowStatisticsTest, ANewDownloadReplacesTheReportAndHidesTheBusyWindow) {
    download({227, 226});
    EXPECT_FALSE(program_->form2().isVisible());
    const std::string report = form1().reportPane().paneText();
    EXPECT_NE(report.find("22,7"), std::string::npos);
    EXPECT_NE(report.find("22,6"), std::string::npos);
    EXPECT_TRUE(errors_.texts.empty());
}

}  // namespace
}  // namespace kalorvis::testing_support
