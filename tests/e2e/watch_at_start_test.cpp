// End to end: the watch from the program's start. Where limits are set,
// cyclic reading starts by itself (a recorder that does not answer is then a
// silence, not a stop); without limits the start-up is as it always was.
// Closing the main window hides it to the tray where that is chosen, or where
// the program was started for the tray.

#include <gtest/gtest.h>

#include <QApplication>
#include <QMessageBox>
#include <QSignalSpy>
#include <chrono>
#include <fstream>

#include "app/recorder/form1_main_window.h"
#include "app/recorder/report_pane.h"
#include "app/shell/program.h"
#include "app/watch/desktop_notifier.h"
#include "app/watch/live_alarms.h"
#include "platform/com_port.h"
#include "tests/e2e/run_until.h"
#include "tests/qt/notification_bus.h"
#include "tests/support/temp_folder.h"
#include "tools/recorder_emulator.h"

namespace kalorvis {
namespace {

using namespace std::chrono_literals;
using testing_support::FakeNotificationServer;
using testing_support::PrivateBus;
using testing_support::runUntil;
using testing_support::TempFolder;

// Runs a whole Program against an emulated recorder and checks what its start-up and its close
// button do under different settings. A test sets the fixture's fields first, then calls start(),
// which writes the settings file, starts the emulator, fills the options and brings the program
// up. The clock and the tray answer are read from the fixture at each call, so a test can change
// them later, while startedForTray_ and the notifier are taken once. Tests that start twice reset
// program_ in between, so the old program is gone before its emulator is replaced.
class WatchAtStart : public ::testing::Test {
  protected:
    WatchAtStart() {
        // Tenths of a degree: 50 is 5.0, which the heartbeat test later expects as
        // KALORVIS_TEMPERATURE=5.
        options_.temperatureTenths = 50;
        options_.paced = false;
    }

    // The program on the emulator's line (or on a port that does not exist),
    // with this settings file, started as main() starts it.
    void start(const std::string& settings, bool deadLine = false) {
        // The temporary stream closes at the end of this statement, so the text is on disk before
        // Program reads it. Opening truncates the file, so a second start() in one test sees only
        // its own settings.
        std::ofstream(folder_.path("kalorvis.conf")) << settings;
        recorder_ = std::make_unique<emu::RecorderEmulator>(options_);
        recorder_->start();
        Program::Options o;
        o.locale = LocaleInfo::polish();
        // Nothing creates this path in the temporary folder, so opening it fails although the
        // emulator is running.
        const std::string port = deadLine ? folder_.path("no-such-port") : recorder_->slavePath();
        // The port is captured by value because the factory is stored in the options and may be
        // called after this local is gone.
        o.makeLine = [port](UiDispatcher& ui) -> std::unique_ptr<SerialLine> {
            return std::make_unique<ComPort>(port, ui);
        };
        o.settingsPath = folder_.path("kalorvis.conf");
        o.archivePath = folder_.path("archive.sqlite3");
        o.autostartPath = folder_.path("autostart/kalorvis.desktop");
        // A plain pointer: the fixture keeps ownership, so a test that wants another notifier must
        // replace notifier_ before start().
        o.notifier = notifier_.get();
        o.nowUtc = [this] { return now_; };
        o.startedForTray = startedForTray_;
        o.trayPresent = [this] { return trayPresent_; };
        program_ = std::make_unique<Program>(std::move(o));
        // Set before the windows are made, so that a box raised during start-up is recorded and
        // accepted too, and does not wait for a click that never comes.
        program_->qtErrorBox().setShownHook([this](QMessageBox& box) {
            boxes_.push_back(box.text().toStdString());
            box.accept();
        });
        program_->createWindows();
        program_->showMainWindow();
        program_->startWatch();
    }

    // Members are destroyed in reverse order, so boxes_ would go before program_. Ending the
    // program first keeps everything its callbacks reach through this alive.
    ~WatchAtStart() override { program_.reset(); }

    TempFolder folder_{"kalorvis-watch-at-start"};
    emu::EmulatorOptions options_;
    std::unique_ptr<emu::RecorderEmulator> recorder_;
    std::unique_ptr<DesktopNotifier> notifier_ = std::make_unique<DesktopNotifier>();
    std::unique_ptr<Program> program_;
    std::vector<std::string> boxes_;
    // Stands still unless a test moves it.
    std::int64_t now_ = 1765878000;  // 2025-12-16 09:40 UTC
    bool startedForTray_ = false;
    bool trayPresent_ = false;
};

TEST_F(WatchAtStart, WithLimitsCyclicReadingStartsByItselfAndReads) {
    start("[limits]\nupper=8\n");
    EXPECT_TRUE(program_->session().cyclicOn());
    ASSERT_NE(program_->liveAlarms(), nullptr);
    EXPECT_TRUE(program_->liveAlarms()->cyclicOn());
    ASSERT_TRUE(runUntil([&] { return program_->room(0).latestAtUtc.has_value(); }, 20s));
    // The reading came without an error box on the way.
    EXPECT_TRUE(boxes_.empty());
}

TEST_F(WatchAtStart, WithoutLimitsOrWhenTheSettingsSayNoTheStartUpIsAsBefore) {
    start("[site]\nname=Apteka\n");
    EXPECT_FALSE(program_->session().cyclicOn());
    EXPECT_FALSE(program_->liveAlarms()->cyclicOn());
    program_.reset();
    // Limits alone would start the reading, as the previous test shows; here read_at_start=false
    // holds it back.
    start("[limits]\nlower=2\nupper=8\n[watch]\nread_at_start=false\n");
    EXPECT_FALSE(program_->session().cyclicOn());
}

TEST_F(WatchAtStart, ARecorderThatDoesNotAnswerAtStartUpIsASilenceNotAStop) {
    PrivateBus bus;
    if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon is missing: no private bus";
    FakeNotificationServer server;
    ASSERT_TRUE(server.registerOn(bus.connect(QStringLiteral("server"))));
    notifier_ = std::make_unique<DesktopNotifier>(bus.connect(QStringLiteral("program")));
    start("[limits]\nupper=8\n[alarm]\nsilent_minutes=5\n", true);
    EXPECT_TRUE(program_->session().cyclicOn());
    // Six minutes on the injected clock exceed silent_minutes=5 without any real waiting. The tick
    // is then made by hand, so the test does not depend on a timer.
    now_ += 6 * 60;
    program_->liveAlarms()->tick();
    EXPECT_TRUE(program_->liveAlarms()->inAlarm());
    // The notification crosses the bus, so it arrives only while events are being processed.
    ASSERT_TRUE(runUntil([&] { return !server.caught.empty(); }, 10s));
    EXPECT_TRUE(server.caught[0].summary.startsWith(QStringLiteral("Brak odczytu")))
        << server.caught[0].summary.toStdString();
}

TEST_F(WatchAtStart, ClosingTheWindowHidesItToTheTrayWhereChosen) {
    trayPresent_ = true;
    start("[watch]\nclose_to_tray=true\n");
    ASSERT_TRUE(program_->closesToTray());
    QSignalSpy closed(&program_->form1(), &TForm1::closed);
    EXPECT_TRUE(program_->form1().isVisible());
    program_->form1().close();
    EXPECT_FALSE(program_->form1().isVisible());
    // Hiding must not emit closed.
    EXPECT_EQ(closed.count(), 0);
    // "Zamknij" (and the tray's end) still ends the program.
    program_->form1().BitBtn3Click();
    EXPECT_EQ(closed.count(), 1);
}

TEST_F(WatchAtStart, ClosingEndsTheProgramByDefaultAndWhereNoTrayExists) {
    start("");
    EXPECT_FALSE(program_->closesToTray());
    QSignalSpy closed(&program_->form1(), &TForm1::closed);
    program_->form1().close();
    EXPECT_EQ(closed.count(), 1);
    program_.reset();
    // Chosen, but the desktop has no tray: closing must not hide the program.
    start("[watch]\nclose_to_tray=true\n");
    // trayPresent_ is still false here, so the setting alone is not enough.
    EXPECT_FALSE(program_->closesToTray());
}

TEST_F(WatchAtStart, StartedForTheTrayTheWindowStaysHiddenAndClosingHidesIt) {
    trayPresent_ = true;
    startedForTray_ = true;
    start("");
    EXPECT_FALSE(program_->form1().isVisible());
    EXPECT_TRUE(program_->closesToTray());
    program_.reset();
    // The settings' own word wins over how it was started.
    start("[watch]\nclose_to_tray=false\n");
    EXPECT_FALSE(program_->closesToTray());
    program_.reset();
    // No tray: the window is shown, as without --tray.
    trayPresent_ = false;
    start("");
    EXPECT_TRUE(program_->form1().isVisible());
}

TEST_F(WatchAtStart, StartedForTheTrayThePaneIsMadeWhenTheWindowFirstShows) {
    trayPresent_ = true;
    startedForTray_ = true;
    start("");
    TForm1& form1 = program_->form1();
    EXPECT_FALSE(form1.hasReportPane());
    // Looks for the widget itself, so the answer does not rest on hasReportPane() alone.
    EXPECT_EQ(form1.findChild<ReportPane*>(QStringLiteral("Memo1")), nullptr);

    form1.show();
    QApplication::setActiveWindow(&form1);
    // Lets the events queued by showing and activating the window be handled before the pane is
    // examined.
    QCoreApplication::processEvents();
    auto* pane = form1.findChild<ReportPane*>(QStringLiteral("Memo1"));
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isVisible());
    // An empty pane still gives one line end.
    EXPECT_EQ(pane->paneText(), "\r\n");
    EXPECT_EQ(pane->toolTip(), QStringLiteral("Zapisane przez rejestrator temperatury"));
    EXPECT_EQ(form1.focusWidget(), pane);
    // The same keyboard order as a window made with its pane.
    const char* order[] = {"Memo1",   "BitBtn1", "BitBtn2", "BitBtn3",  "BitBtn4", "BitBtn5",
                           "BitBtn6", "BitBtn7", "BitBtn9", "BitBtn10", "BitBtn8", "Memo1"};
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) {
        auto* from = form1.findChild<QWidget*>(QString::fromLatin1(order[i]));
        ASSERT_NE(from, nullptr) << order[i];
        QWidget* next = from->nextInFocusChain();
        // The focus chain is a ring that also holds widgets Tab does not stop at; these are
        // skipped. Coming back to the starting widget ends the search if there is no other stop.
        while (next != from && !(next->focusPolicy() & Qt::TabFocus))
            next = next->nextInFocusChain();
        EXPECT_EQ(next->objectName().toStdString(), order[i + 1]) << "after " << order[i];
    }
    form1.hide();
}

TEST_F(WatchAtStart, StartedForTheTrayThePaneIsMadeWhenFirstUsedWhileHidden) {
    trayPresent_ = true;
    startedForTray_ = true;
    start("");
    TForm1& form1 = program_->form1();
    // Writing to the report needs the pane, so this makes it without showing the window.
    form1.replaceReportLines({"Temperatura 5,0"});
    EXPECT_TRUE(form1.hasReportPane());
    EXPECT_FALSE(form1.isVisible());
    EXPECT_EQ(form1.reportPane().paneText(), "Temperatura 5,0\r\n");
}

TEST_F(WatchAtStart, TheHeartbeatGivesTheCommandEveryRoomsLatestReading) {
    const std::string envFile = folder_.path("env.txt");
    start(
        "[limits]\nupper=8\n[alarm]\nheartbeat_hours=1\ncommand=env | grep '^KALORVIS_' | "
        "sort > '" +
        envFile + "'\n");
    // A reading must be in before the heartbeat, or there would be no temperature to pass on.
    ASSERT_TRUE(runUntil([&] { return program_->room(0).latestAtUtc.has_value(); }, 20s));
    // Sent directly, since the shortest wait set above is an hour.
    program_->sendHeartbeat();
    ASSERT_TRUE(runUntil(
        [&] {
            // The shell creates the output file before sort has written to it, so the wait is for
            // content, not for the file.
            return testing_support::bytesOf(envFile).find("KALORVIS_READINGS=") !=
                   std::string::npos;
        },
        20s));
    const std::string env = testing_support::bytesOf(envFile);
    EXPECT_NE(env.find("KALORVIS_EVENT=heartbeat\n"), std::string::npos) << env;
    // The line end in the searched text keeps values such as 50 or 5.5 from matching.
    EXPECT_NE(env.find("KALORVIS_TEMPERATURE=5\n"), std::string::npos) << env;
}

}  // namespace
}  // namespace kalorvis
