// End to end: automatic downloads into the archive from the emulator that goes
// on logging, with the real serial line and the real event loop.

#include <gtest/gtest.h>

#include <QMessageBox>
#include <QPlainTextEdit>
#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <optional>

#include "app/archive/auto_download.h"
#include "app/recorder/form1_main_window.h"
#include "app/recorder/form2_busy.h"
#include "app/recorder/form6_no_device.h"
#include "app/recorder/report_pane.h"
#include "app/shell/program.h"
#include "archive/archive.h"
#include "model/tenths.h"
#include "model/wall_time.h"
#include "platform/com_port.h"
#include "report/report_reader.h"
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

// The samples of a report in the pane, dated as a saved report is read back.
std::vector<ArchivedSample> reportSamples(const std::string& paneText) {
    std::vector<ArchivedSample> samples;
    for (const DatedSample& row : readLogReport(paneText, ","))
        samples.push_back({minutesSinceEpoch(row.time), roundedTenths(row.temperature)});
    return samples;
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
    // Every log a click brought, as the pane shows its report (a quiet
    // download leaves the pane alone; each report replaces the pane's text
    // at once).
    std::vector<std::vector<ArchivedSample>> clickedLogs;
    ReportPane& pane = program_->form1().reportPane();
    const QObject listening;
    QObject::connect(&pane, &QPlainTextEdit::textChanged, &listening, [&] {
        std::vector<ArchivedSample> shown = reportSamples(pane.paneText());
        if (!shown.empty()) clickedLogs.push_back(std::move(shown));
    });
    while (std::chrono::steady_clock::now() < end) {
        runUntil([] { return false; }, 9s);
        // A click in between: the user's download, busy window and report.
        // A click during a quiet download makes that one the user's.
        program_->form1().BitBtn2Click();
        ++clicks;
        // Deadlines far beyond the 1.7 s a transfer takes: a loaded machine
        // may run the program seconds late.
        ASSERT_TRUE(runUntil([&] { return !program_->autoDownload()->fetching(); }, 30s));
        ASSERT_TRUE(runUntil([&] { return !program_->form2().isVisible(); }, 30s));
        program_->form1().BitBtn8Click();  // the click stopped cyclic reading
    }
    const int logged = recorder_->counters().samplesLogged;
    ASSERT_GT(logged, 3 * 399);
    const auto samples = archived();
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
    // More than the recorder's memory holds, without a hole (below): the
    // downloads were joined across its wraps, however many of them a loaded
    // machine managed (the samples after the last one are not yet archived).
    ASSERT_GT(samples.size(), 399u);
    expectNoHole(samples);
    EXPECT_TRUE(Archive(folder_.path("archive.sqlite3")).check().ok());
    EXPECT_NE(program_->autoDownload()->statusText().toStdString().find("pomiarów "),
              std::string::npos);

    // What holds however many timers a loaded machine let fire: every log
    // the recorder sent is archived, the clicks' as the user's (a click may
    // also meet a recorder judged absent: the no-device notice), and the
    // schedule stands one interval after the last download kept (a quiet
    // fetch left hanging would stop it).
    ASSERT_TRUE(runUntil([&] { return !program_->autoDownload()->fetching(); }, 30s));
    const std::optional<std::int64_t> nextDue = program_->autoDownload()->nextDue();
    const std::vector<DownloadRecord> kept =
        Archive(folder_.path("archive.sqlite3"), Archive::Mode::ReadOnly).downloads();
    // No event ran since: a log is archived in the same handler that shows
    // its report, so the reports caught and the downloads read agree.
    QObject::disconnect(&pane, nullptr, &listening, nullptr);
    const auto automatic = [](const DownloadRecord& d) { return d.automatic; };
    EXPECT_EQ(static_cast<int>(kept.size()), downloads());
    const auto clicked = std::count_if(kept.begin(), kept.end(), std::not_fn(automatic));
    // Every click that brought a log is archived as the user's, sample by
    // sample (a click that met a recorder judged absent brought none).
    EXPECT_GE(clickedLogs.size(), 1u);
    EXPECT_LE(static_cast<int>(clickedLogs.size()), clicks);
    EXPECT_EQ(static_cast<std::size_t>(clicked), clickedLogs.size());
    const std::map<WallMinute, std::int32_t> archivedTenths = [&] {
        std::map<WallMinute, std::int32_t> byMinute;
        for (const ArchivedSample& sample : archived()) byMinute[sample.minute] = sample.tenths;
        return byMinute;
    }();
    for (std::size_t click = 0; click < clickedLogs.size(); ++click) {
        for (const ArchivedSample& sample : clickedLogs[click]) {
            const auto found = archivedTenths.find(sample.minute);
            ASSERT_NE(found, archivedTenths.end())
                << "click " << click << ": minute " << sample.minute << " not archived";
            ASSERT_EQ(found->second, sample.tenths)
                << "click " << click << ", minute " << sample.minute;
        }
    }
    EXPECT_GE(std::count_if(kept.begin(), kept.end(), automatic), 1);  // at start: archive empty
    ASSERT_FALSE(kept.empty());
    ASSERT_TRUE(nextDue.has_value());
    EXPECT_GE(*nextDue, kept.front().takenAtUtc + 6);
    EXPECT_LE(*nextDue, static_cast<std::int64_t>(std::time(nullptr)) + 6);
    // And it keeps that promise: a quiet download comes by itself.
    const std::size_t before = kept.size();
    ASSERT_TRUE(runUntil(
        [&] {
            return Archive(folder_.path("archive.sqlite3"), Archive::Mode::ReadOnly)
                       .downloads()
                       .size() > before;
        },
        60s));
    EXPECT_TRUE(Archive(folder_.path("archive.sqlite3"), Archive::Mode::ReadOnly)
                    .downloads()
                    .front()
                    .automatic);
    expectNoHole(archived());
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
