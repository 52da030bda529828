// End to end: automatic downloads into the archive from the emulator that goes
// on logging, with the real serial line and the real event loop.

#include <gtest/gtest.h>

#include <QMessageBox>
#include <chrono>
#include <cstdlib>
#include <ctime>

#include "app/archive/auto_download.h"
#include "app/recorder/form2_busy.h"
#include "app/recorder/form6_no_device.h"
#include "app/shell/program.h"
#include "archive/archive.h"
#include "platform/com_port.h"
#include "tests/e2e/run_until.h"
#include "tests/support/port_link.h"
#include "tests/support/temp_folder.h"
#include "tools/recorder_emulator.h"

namespace kalorvis {
namespace {

using namespace std::chrono_literals;
using testing_support::runUntil;

// A recorder logging fast from twenty days ago: its log start never passes
// today, so the download's date gives every sample its right year.
emu::EmulatorOptions loggingRecorder(int speed) {
    emu::EmulatorOptions options;
    std::time_t then = std::time(nullptr) - 20 * 24 * 3600;
    std::tm local{};
    localtime_r(&then, &local);
    options.logStart = {local.tm_mon + 1, local.tm_mday, local.tm_hour, 0};
    options.live.on = true;
    options.live.speed = speed;
    options.live.year = local.tm_year + 1900;
    return options;
}

class AutoDownloadEndToEnd : public ::testing::Test {
  protected:
    void plugIn(emu::EmulatorOptions options) {
        recorder_ = std::make_unique<emu::RecorderEmulator>(std::move(options));
        recorder_->start();
        link_.pointTo(recorder_->slavePath());
    }
    void startProgram(std::int64_t everySeconds) {
        ::setenv("KALORVIS_COM1", link_.path().c_str(), 1);
        Program::Options options;
        options.locale = LocaleInfo::polish();
        options.useArchive = true;
        options.archivePath = folder_.path("archive.sqlite3");
        options.settingsPath = folder_.path("kalorvis.conf");
        options.autoDownloadEverySeconds = everySeconds;
        program_ = std::make_unique<Program>(std::move(options));
        program_->qtErrorBox().setShownHook([this](QMessageBox& box) {
            boxes_.push_back(box.text().toStdString());
            box.accept();
        });
        program_->createWindows();
        program_->showMainWindow();
    }
    void TearDown() override {
        program_.reset();
        ::unsetenv("KALORVIS_COM1");
    }
    int downloads() const { return recorder_ ? recorder_->counters().downloads : 0; }
    // The archive as another program sees it.
    std::vector<ArchivedSample> archived() const {
        return Archive(folder_.path("archive.sqlite3"), Archive::Mode::ReadOnly).samples();
    }
    static void expectNoHole(const std::vector<ArchivedSample>& samples) {
        for (std::size_t k = 1; k < samples.size(); ++k) {
            ASSERT_EQ(samples[k].minute - samples[k - 1].minute, 10) << "after sample " << k;
        }
    }

    testing_support::TempFolder folder_{"kalorvis-auto"};
    testing_support::PortLink link_;
    std::unique_ptr<emu::RecorderEmulator> recorder_;
    std::unique_ptr<Program> program_;
    std::vector<std::string> boxes_;
};

TEST_F(AutoDownloadEndToEnd, LongRunLeavesNoHoleWithCyclicReadingAndClicks) {
    // About 13 samples a second: the recorder's memory (399) fills every 50 s;
    // a fetch every 6 s brings about 80 new ones each time, so a few fetches
    // lost to a loaded machine still leave no hole.
    plugIn(loggingRecorder(8000));
    startProgram(6);
    program_->form1().BitBtn8Click();  // cyclic reading on
    const auto end = std::chrono::steady_clock::now() + 100s;
    int clicks = 0;
    while (std::chrono::steady_clock::now() < end) {
        runUntil([] { return false; }, 9s);
        // A click in between: the user's download, busy window and report.
        program_->form1().BitBtn2Click();
        ++clicks;
        ASSERT_TRUE(runUntil([&] { return !program_->form2().isVisible(); }, 10s));
        program_->form1().BitBtn8Click();  // the click stopped cyclic reading
    }
    const int logged = recorder_->counters().samplesLogged;
    ASSERT_GT(logged, 3 * 399);
    EXPECT_GE(downloads(), clicks + 3);  // quiet ones between the clicks
    const auto samples = archived();
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
    ASSERT_GT(samples.size(), 3u * 399u);
    expectNoHole(samples);
    EXPECT_TRUE(Archive(folder_.path("archive.sqlite3")).check().ok());
    EXPECT_NE(program_->autoDownload()->statusText().toStdString().find("próbek "),
              std::string::npos);
}

TEST_F(AutoDownloadEndToEnd, PulledDuringAQuietDownloadNoBoxArchiveWholeNextFetchWorks) {
    emu::EmulatorOptions options = loggingRecorder(600);
    options.samples.assign(399, 215);  // a full memory: each transfer takes ~1.7 s
    plugIn(options);
    startProgram(5);
    // The first quiet download (at start: the archive is empty).
    ASSERT_TRUE(runUntil([&] { return downloads() >= 1; }, 15s));
    runUntil([] { return false; }, 500ms);
    ASSERT_TRUE(program_->autoDownload()->fetching());
    link_.remove();
    recorder_.reset();
    ASSERT_TRUE(runUntil([&] { return !program_->autoDownload()->fetching(); }, 10s));
    EXPECT_TRUE(boxes_.empty());
    EXPECT_FALSE(program_->form2().isVisible());
    EXPECT_FALSE(program_->form6().isVisible());
    EXPECT_NE(program_->autoDownload()->statusText().toStdString().find("Ostatni błąd"),
              std::string::npos);
    EXPECT_TRUE(archived().empty());  // nothing of the cut transfer
    EXPECT_TRUE(Archive(folder_.path("archive.sqlite3")).check().ok());

    // Back: the next fetch (ten minutes later, or a click's) reopens the line.
    plugIn(loggingRecorder(600));
    program_->autoDownload()->setIntervalSeconds(5);
    program_->form1().BitBtn1Click();  // a reading finds the recorder again
    ASSERT_TRUE(runUntil([&] { return !archived().empty(); }, 30s));
    EXPECT_TRUE(boxes_.size() <= 1u);  // at most the reading click's own answer
    expectNoHole(archived());
}

}  // namespace
}  // namespace kalorvis
