// End to end: ending the program from the window or the tray first downloads
// every watched room whose archive waits for a download, all at once, and
// then ends; a room that waits for nothing, one without limits and one whose
// recorder does not answer end as before; a termination signal ends at once.

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>
#include <QMessageBox>
#include <QSignalSpy>

#include <chrono>
#include <ctime>
#include <fstream>
#include <memory>
#include <string>

#include "app/archive/auto_download.h"
#include "app/recorder/form1_main_window.h"
#include "app/recorder/form2_busy.h"
#include "app/shell/program.h"
#include "app/shell/quit_on_signal.h"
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

constexpr int kLogSamples = 144;  // a day, every ten minutes
constexpr std::int64_t kHourSeconds = 3600;
constexpr std::int64_t kThreeDaysSeconds = 3 * 24 * kHourSeconds;

// A recorder whose log of samples (a fridge's, unless told) began at the
// local wall time of then.
std::unique_ptr<emu::RecorderEmulator> recorderLoggingSince(std::time_t then, int samples,
                                                            int minute, emu::Fault fault,
                                                            emu::Curve curve) {
    emu::EmulatorOptions options;
    options.fault = fault;
    std::tm local{};
    localtime_r(&then, &local);
    options.logStart = {local.tm_mon + 1, local.tm_mday, local.tm_hour, minute};
    emu::useCurve(options, curve, samples);
    options.live.on = false;
    auto recorder = std::make_unique<emu::RecorderEmulator>(options);
    recorder->start();
    return recorder;
}

// A recorder whose day-long log began two days ago: after any download the
// archive's newest sample is a day old.
std::unique_ptr<emu::RecorderEmulator> dayOldRecorder(emu::Fault fault = emu::Fault::None,
                                                      emu::Curve curve = emu::Curve::Fridge) {
    return recorderLoggingSince(std::time(nullptr) - 2 * 24 * kHourSeconds, kLogSamples, 0, fault,
                                curve);
}

// A recorder whose two-hour log ends an hour and a quarter ago: after a
// download the newest sample is recent by any rule of the close (younger than
// the 2.5 h a weekend away leaves of the recorder's memory). A short log, so
// that a clock change within it shifts that age by an hour at most.
std::unique_ptr<emu::RecorderEmulator> recentRecorder() {
    constexpr int kSamples = 12;
    const std::time_t then = std::time(nullptr) - 75 * 60 - (kSamples - 1) * 10 * 60;
    std::tm local{};
    localtime_r(&then, &local);
    return recorderLoggingSince(then, kSamples, local.tm_min, emu::Fault::None, emu::Curve::Fridge);
}

class ClosingDownloadEndToEnd : public ::testing::Test {
  protected:
    // The program as main() starts it, its rooms on the recorders' lines,
    // downloading every everySeconds; returns once the downloads have started.
    void startProgram(const std::string& settings, std::int64_t everySeconds) {
        std::ofstream(folder_.path("kalorvis.conf")) << settings;
        Program::Options o;
        o.locale = LocaleInfo::polish();
        const std::string port = port_.empty() ? recorder_->slavePath() : port_;
        o.makeLine = [port](UiDispatcher& ui) -> std::unique_ptr<SerialLine> {
            return std::make_unique<ComPort>(port, ui);
        };
        o.makeRoomLine = [](UiDispatcher& ui, const std::string& roomPort) {
            return std::unique_ptr<SerialLine>(std::make_unique<ComPort>(roomPort, ui));
        };
        o.useArchive = true;
        o.archivePath = archivePath();
        o.settingsPath = folder_.path("kalorvis.conf");
        o.autostartPath = folder_.path("autostart/kalorvis.desktop");
        o.autoDownloadEverySeconds = everySeconds;
        o.trayPresent = [] { return false; };
        if (limit_) o.closingDownloadLimit = *limit_;
        program_ = std::make_unique<Program>(std::move(o));
        program_->qtErrorBox().setShownHook([this](QMessageBox& box) {
            boxes_.push_back(box.text().toStdString());
            box.accept();
        });
        program_->createWindows();
        program_->showMainWindow();
        program_->startWatch();
        closed_ = std::make_unique<QSignalSpy>(&program_->form1(), &TForm1::closed);
        // What the archive holds at the moment the program is told to end.
        QObject::connect(&program_->form1(), &TForm1::closed, &program_->form1(),
                         [this] { downloadsAtEnd_ = archivedDownloads(); });
        ASSERT_TRUE(runUntil([&] { return program_->autoDownload()->started(); }, 30s));
    }
    // The start's own download of an empty archive, archived.
    void awaitFirstDownload() {
        ASSERT_TRUE(runUntil(
            [&] { return archivedDownloads() >= 1 && !program_->autoDownload()->fetching(); },
            60s));
        ASSERT_EQ(archivedDownloads(), 1u);
    }
    std::string archivePath() const { return folder_.path("archive.sqlite3"); }
    // Every room's downloads the archive holds.
    std::size_t archivedDownloads() const {
        const Archive archive(archivePath(), Archive::Mode::ReadOnly);
        std::size_t count = 0;
        for (const RoomRecord& room : archive.rooms()) count += archive.downloads(room.id).size();
        return count;
    }
    bool archivePassesCheck() const { return Archive(archivePath()).check().ok(); }
    int sentLogs() const { return recorder_->counters().downloads; }
    void TearDown() override {
        closed_.reset();
        program_.reset();
    }

    testing_support::TempFolder folder_{"kalorvis-closing"};
    std::unique_ptr<emu::RecorderEmulator> recorder_ = dayOldRecorder();
    std::unique_ptr<Program> program_;
    std::unique_ptr<QSignalSpy> closed_;
    std::optional<std::size_t> downloadsAtEnd_;
    std::optional<std::chrono::milliseconds> limit_;
    std::string port_;  // the first room's port, when not the recorder's own terminal
    std::vector<std::string> boxes_;
};

TEST_F(ClosingDownloadEndToEnd, AnOldNewestSampleIsArchivedBeforeTheProgramEnds) {
    // A loaded machine may run the transfer late: the bound is not the point here.
    limit_ = 60s;
    startProgram("[limits]\nupper=8\n", kHourSeconds);
    awaitFirstDownload();
    program_->form1().close();
    // The end waits for the download the close started.
    EXPECT_EQ(closed_->count(), 0);
    EXPECT_TRUE(program_->form1().isVisible());
    ASSERT_TRUE(runUntil([&] { return closed_->count() == 1; }, 60s));
    EXPECT_EQ(sentLogs(), 2);
    ASSERT_TRUE(downloadsAtEnd_.has_value());
    EXPECT_EQ(*downloadsAtEnd_, 2u);
    const std::vector<DownloadRecord> kept =
        Archive(archivePath(), Archive::Mode::ReadOnly).downloads();
    ASSERT_EQ(kept.size(), 2u);
    EXPECT_TRUE(kept.back().automatic);
    // Quietly: no box, no busy window.
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
    EXPECT_FALSE(program_->form2().isVisible());
    program_.reset();
    EXPECT_TRUE(archivePassesCheck());
}

TEST_F(ClosingDownloadEndToEnd, ADownloadUnderWayIsFinishedInsteadOfAskingAgain) {
    limit_ = 60s;
    startProgram("[limits]\nupper=8\n", kHourSeconds);
    // The start's download of the empty archive has its command on the line.
    // (With the event loop running: the command may still wait for the line.)
    ASSERT_TRUE(runUntil([&] { return sentLogs() == 1; }, 30s));
    ASSERT_TRUE(program_->autoDownload()->fetching());
    program_->form1().close();
    EXPECT_EQ(closed_->count(), 0);
    ASSERT_TRUE(runUntil([&] { return closed_->count() == 1; }, 60s));
    ASSERT_TRUE(downloadsAtEnd_.has_value());
    EXPECT_EQ(*downloadsAtEnd_, 1u);
    EXPECT_EQ(sentLogs(), 1);
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

struct EndAtOnceCase {
    const char* name;
    const char* settings;
    std::int64_t everySeconds;
    std::size_t logsAtStart;  // the start's own download of an empty archive, or none
    bool recentLog = false;   // the recorder's log ends recently, not a day ago
};

class ClosingEndsAtOnce : public ClosingDownloadEndToEnd,
                          public ::testing::WithParamInterface<EndAtOnceCase> {};

TEST_P(ClosingEndsAtOnce, WithoutADownload) {
    if (GetParam().recentLog) recorder_ = recentRecorder();
    startProgram(GetParam().settings, GetParam().everySeconds);
    if (GetParam().logsAtStart > 0) awaitFirstDownload();
    program_->form1().close();
    EXPECT_EQ(closed_->count(), 1);
    ASSERT_TRUE(downloadsAtEnd_.has_value());
    EXPECT_EQ(*downloadsAtEnd_, GetParam().logsAtStart);
    EXPECT_EQ(sentLogs(), static_cast<int>(GetParam().logsAtStart));
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

INSTANTIATE_TEST_SUITE_P(
    Table, ClosingEndsAtOnce,
    ::testing::Values(
        // The newest sample (an hour and a quarter old) is younger than the
        // interval and leaves the recorder room for a weekend.
        EndAtOnceCase{"RecentSample", "[limits]\nupper=8\n", kThreeDaysSeconds, 1, true},
        // No watch: the end is exactly as it always was.
        EndAtOnceCase{"NoLimits", "[site]\nname=Apteka\n", kHourSeconds, 1},
        // Limits, but the room's downloads are off: its archive stays empty.
        EndAtOnceCase{"DownloadsOff", "[limits]\nupper=8\n[archive]\ndownload_every_hours=0\n", 0,
                      0}),
    [](const auto& p) { return std::string(p.param.name); });

// A day-old newest sample is younger than the three days' interval, but
// its day and a weekend away would overflow the recorder's 66.5 hours: the
// close downloads, so a program started again on Monday has lost nothing.
TEST_F(ClosingDownloadEndToEnd, ASampleTooOldToOutlastAWeekendIsArchivedWithinTheInterval) {
    limit_ = 60s;
    startProgram("[limits]\nupper=8\n", kThreeDaysSeconds);
    awaitFirstDownload();
    program_->form1().close();
    EXPECT_EQ(closed_->count(), 0);
    ASSERT_TRUE(runUntil([&] { return closed_->count() == 1; }, 60s));
    EXPECT_EQ(sentLogs(), 2);
    ASSERT_TRUE(downloadsAtEnd_.has_value());
    EXPECT_EQ(*downloadsAtEnd_, 2u);
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
    program_.reset();
    EXPECT_TRUE(archivePassesCheck());
}

TEST_F(ClosingDownloadEndToEnd, ARecorderThatDoesNotAnswerIsNotWaitedFor) {
    recorder_ = dayOldRecorder(emu::Fault::Silent);
    startProgram("[limits]\nupper=8\n", kHourSeconds);
    // The start's greeting went unanswered: the archive is empty, yet the end
    // does not wait.
    ASSERT_TRUE(runUntil([&] { return !program_->session().recorderAnswers(); }, 30s));
    program_->form1().close();
    EXPECT_EQ(closed_->count(), 1);
    EXPECT_EQ(sentLogs(), 0);
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

TEST_F(ClosingDownloadEndToEnd, WithTheRecorderGoneTheProgramStillEndsPromptly) {
    startProgram("[limits]\nupper=8\n", kHourSeconds);
    awaitFirstDownload();
    // The recorder and its terminal go while the program runs; whether the
    // line has noticed yet or the close's download meets it, the end comes,
    // within the bound.
    recorder_.reset();
    program_->form1().BitBtn3Click();
    ASSERT_TRUE(runUntil([&] { return closed_->count() == 1; }, 30s));
    ASSERT_TRUE(downloadsAtEnd_.has_value());
    EXPECT_EQ(*downloadsAtEnd_, 1u);
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
    program_.reset();
    EXPECT_TRUE(archivePassesCheck());
}

TEST_F(ClosingDownloadEndToEnd, TheBoundEndsTheWaitForATransferStillOnItsWay) {
    // Far shorter than the 1.7 s the transfer takes on the line.
    limit_ = 100ms;
    startProgram("[limits]\nupper=8\n", kHourSeconds);
    awaitFirstDownload();
    program_->form1().close();
    EXPECT_EQ(closed_->count(), 0);
    ASSERT_TRUE(runUntil([&] { return closed_->count() == 1; }, 30s));
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
    program_.reset();
    // A transfer cut off is kept nowhere, and what was kept is whole.
    EXPECT_TRUE(archivePassesCheck());
}

TEST_F(ClosingDownloadEndToEnd, ASecondCloseDuringTheDownloadEndsAtOnce) {
    limit_ = 60s;
    startProgram("[limits]\nupper=8\n", kHourSeconds);
    awaitFirstDownload();
    program_->form1().close();
    ASSERT_EQ(closed_->count(), 0);
    program_->form1().close();
    EXPECT_EQ(closed_->count(), 1);
    // The download left behind never ends the program a second time.
    runUntil([] { return false; }, 3s);
    EXPECT_EQ(closed_->count(), 1);
    program_.reset();
    EXPECT_TRUE(archivePassesCheck());
}

TEST_F(ClosingDownloadEndToEnd, SigtermDuringTheClosingDownloadEndsAtOnce) {
    limit_ = 60s;
    startProgram("[limits]\nupper=8\n", kHourSeconds);
    awaitFirstDownload();
    // As main() turns the signal into the program's end.
    QuitOnSignal onSignal([this] { program_->endOnSignal(); });
    program_->form1().close();
    ASSERT_EQ(closed_->count(), 0);
    // The recorder has the command: its transfer is on the line.
    ASSERT_TRUE(runUntil([&] { return sentLogs() == 2; }, 30s));
    ASSERT_EQ(::kill(::getpid(), SIGTERM), 0);
    ASSERT_TRUE(runUntil([&] { return closed_->count() == 1; }, 30s));
    EXPECT_TRUE(QuitOnSignal::signalled());
    program_.reset();
    // Whatever the moment, the archive holds whole downloads only.
    EXPECT_TRUE(archivePassesCheck());
    EXPECT_LE(archivedDownloads(), 2u);
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

TEST_F(ClosingDownloadEndToEnd, TheLogOfARecorderBackSinceTheStartIsArchivedWithItsFindings) {
    limit_ = 60s;
    // Away at the start-up (its download failed, the next try ten minutes
    // on), back once cyclic reading opens its port again.
    testing_support::PortLink link;
    port_ = link.path();
    startProgram("[limits]\nupper=5\ndelay_minutes=0\n", kHourSeconds);
    const std::size_t startBoxes = boxes_.size();
    EXPECT_EQ(archivedDownloads(), 0u);
    link.pointTo(recorder_->slavePath());
    ASSERT_TRUE(runUntil([&] { return program_->session().recorderAnswers(); }, 60s));
    ASSERT_EQ(archivedDownloads(), 0u);
    program_->form1().close();
    ASSERT_TRUE(runUntil([&] { return closed_->count() == 1; }, 60s));
    ASSERT_TRUE(downloadsAtEnd_.has_value());
    EXPECT_EQ(*downloadsAtEnd_, 1u);
    // The fridge's afternoons above 5 degrees, found in the log as after any
    // automatic download.
    const std::vector<RaisedFinding> found =
        Archive(archivePath(), Archive::Mode::ReadOnly).raisedFindings();
    ASSERT_FALSE(found.empty());
    EXPECT_EQ(found.front().kind, RaisedFinding::Kind::FoundAbove);
    EXPECT_EQ(boxes_.size(), startBoxes);
}

// The alarm command a finding of the closing download starts is not killed
// by the end: the program waits for it within the same bound.
TEST_F(ClosingDownloadEndToEnd, TheAlarmCommandOfAFindingGetsOutBeforeTheEnd) {
    limit_ = 60s;
    testing_support::PortLink link;
    port_ = link.path();
    const std::string told = folder_.path("told");
    startProgram(
        "[limits]\nupper=5\ndelay_minutes=0\n[alarm]\ncommand=sleep 1; echo "
        "\"$KALORVIS_EVENT\" >> '" +
            told + "'\n",
        kHourSeconds);
    link.pointTo(recorder_->slavePath());
    ASSERT_TRUE(runUntil([&] { return program_->session().recorderAnswers(); }, 60s));
    program_->form1().close();
    ASSERT_TRUE(runUntil([&] { return closed_->count() == 1; }, 60s));
    ASSERT_TRUE(downloadsAtEnd_.has_value());
    EXPECT_EQ(*downloadsAtEnd_, 1u);
    std::ifstream in(told);
    std::string first;
    std::getline(in, first);
    EXPECT_EQ(first, "found");
}

TEST_F(ClosingDownloadEndToEnd, EveryWatchedRoomIsDownloadedAtOnceFromTheTraysEnd) {
    limit_ = 60s;
    // Each room's own log, so none is taken for another room's.
    std::unique_ptr<emu::RecorderEmulator> second =
        dayOldRecorder(emu::Fault::None, emu::Curve::Freezer);
    std::unique_ptr<emu::RecorderEmulator> unwatched =
        dayOldRecorder(emu::Fault::None, emu::Curve::ColdRoom);
    startProgram(
        "[site]\nname=Apteka\nroom=Lodówka\n\n[limits]\nupper=8\n\n"
        "[room 2]\nname=Zamrażarka\nport=" +
            second->slavePath() +
            "\nupper=8\n\n"
            "[room 3]\nname=Magazyn\nport=" +
            unwatched->slavePath() + "\n",
        kHourSeconds);
    ASSERT_EQ(program_->roomCount(), 3u);
    const auto idle = [&] {
        for (std::size_t i = 0; i < 3; ++i)
            if (program_->room(i).autoDownload->fetching()) return false;
        return true;
    };
    ASSERT_TRUE(runUntil([&] { return archivedDownloads() >= 3 && idle(); }, 60s));
    ASSERT_EQ(archivedDownloads(), 3u);
    // "Zakończ" of the tray and of the window's toolbar.
    program_->form1().BitBtn3Click();
    EXPECT_EQ(closed_->count(), 0);
    // Both watched rooms' downloads run at the same time.
    EXPECT_TRUE(program_->room(0).autoDownload->fetching());
    EXPECT_TRUE(program_->room(1).autoDownload->fetching());
    EXPECT_FALSE(program_->room(2).autoDownload->fetching());
    ASSERT_TRUE(runUntil([&] { return closed_->count() == 1; }, 60s));
    ASSERT_TRUE(downloadsAtEnd_.has_value());
    EXPECT_EQ(*downloadsAtEnd_, 5u);
    EXPECT_EQ(sentLogs(), 2);
    EXPECT_EQ(second->counters().downloads, 2);
    EXPECT_EQ(unwatched->counters().downloads, 1);
    EXPECT_TRUE(boxes_.empty()) << boxes_.front();
}

}  // namespace
}  // namespace kalorvis
