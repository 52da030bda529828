// End to end: the program's windows on the real line to the recorder
// emulator, reading cyclically, with limits in a settings file of its own
// and a notification server on a private session bus. The room warms up past
// the upper limit and cools down again: one start and one end, as
// notifications, as the alarm command's environment and in the archive.

#include <gtest/gtest.h>

#include <QMessageBox>
#include <chrono>
#include <fstream>

#include "app/shell/program.h"
#include "app/watch/desktop_notifier.h"
#include "app/watch/live_alarms.h"
#include "archive/archive.h"
#include "platform/com_port.h"
#include "tests/e2e/run_until.h"
#include "tests/qt/notification_bus.h"
#include "tests/support/temp_folder.h"
#include "tools/recorder_emulator.h"

namespace kalorvis {
namespace {

using namespace std::chrono_literals;
using testing_support::bytesOf;
using testing_support::FakeNotificationServer;
using testing_support::PrivateBus;
using testing_support::runUntil;
using testing_support::TempFolder;

// Matches only the beginning, so the caller need not give the whole summary. The start and end
// summaries begin with different words, so a search for one cannot find the other.
bool caughtStarting(const FakeNotificationServer& server, const QString& summary) {
    for (const auto& n : server.caught)
        if (n.summary.startsWith(summary)) return true;
    return false;
}

TEST(WatchEndToEnd, AWarmRoomGivesOneStartAndOneEndOnEveryChannel) {
    PrivateBus bus;
    if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon is missing: no private bus";
    FakeNotificationServer server;
    ASSERT_TRUE(server.registerOn(bus.connect(QStringLiteral("server"))));
    // Declared outside the program's block because the options hold only a pointer to it: it has
    // to outlive the program.
    DesktopNotifier notifier(bus.connect(QStringLiteral("program")));

    TempFolder folder("kalorvis-watch-e2e");
    const std::string envFile = folder.path("env.txt");
    {
        // The stream's own block closes the file, so the settings are written out before the
        // program reads them.
        std::ofstream settings(folder.path("kalorvis.conf"));
        // Cyclic reading switched on by hand here: not from the start.
        settings << "[limits]\nupper=8\ndelay_minutes=0\nhysteresis=0.5\n"
                 << "[watch]\nread_at_start=false\n"
                 << "[site]\nroom=Chłodnia 1\n"
                 << "[alarm]\ncommand=env | grep '^KALORVIS_' | sort >> '" << envFile
                 << "'; echo >> '" << envFile << "'\n";
    }

    emu::EmulatorOptions options;
    // Tenths of a degree: 50 is 5.0 °C, under the upper limit of 8, so the watch begins in range.
    options.temperatureTenths = 50;
    options.paced = false;
    emu::RecorderEmulator recorder(options);
    recorder.start();

    Program::Options programOptions;
    programOptions.locale = LocaleInfo::polish();
    programOptions.makeLine = [&recorder](UiDispatcher& ui) -> std::unique_ptr<SerialLine> {
        return std::make_unique<ComPort>(recorder.slavePath(), ui);
    };
    programOptions.settingsPath = folder.path("kalorvis.conf");
    programOptions.archivePath = folder.path("archive.sqlite3");
    programOptions.notifier = &notifier;
    // Kept outside the block so that boxes raised while the program shuts down are also counted.
    std::vector<std::string> boxes;
    {
        // The program is destroyed at the end of this block, before the notifications are counted
        // and the archive is opened for checking.
        Program program(std::move(programOptions));
        program.qtErrorBox().setShownHook([&boxes](QMessageBox& box) {
            boxes.push_back(box.text().toStdString());
            box.accept();
        });
        program.createWindows();
        program.showMainWindow();
        program.startWatch();
        ASSERT_NE(program.liveAlarms(), nullptr);

        // This first reading must arrive before the temperature is raised, so that the room is
        // seen in range first.
        ASSERT_TRUE(runUntil([&] { return program.title().text() == "T: 5 °C"; }, 10s));
        // The same click switches cyclic reading on here and off at the end, so it relies on
        // read_at_start=false above.
        program.form1().BitBtn8Click();  // cyclic reading on
        recorder.setTemperatureTenths(123);
        ASSERT_TRUE(runUntil(
            [&] { return caughtStarting(server, QStringLiteral("Alarm temperatury: Chłodnia 1")); },
            20s));
        EXPECT_TRUE(program.liveAlarms()->inAlarm());
        // 60 is 6.0 °C, below the limit even with the hysteresis taken off (8.0 - 0.5 = 7.5).
        recorder.setTemperatureTenths(60);
        ASSERT_TRUE(runUntil(
            [&] {
                return caughtStarting(server,
                                      QStringLiteral("Koniec alarmu temperatury: Chłodnia 1"));
            },
            20s));
        EXPECT_FALSE(program.liveAlarms()->inAlarm());
        // The command writes its file in a process of its own, so the end notification does not
        // prove that the file is complete.
        ASSERT_TRUE(runUntil(
            [&] { return bytesOf(envFile).find("KALORVIS_EVENT=end") != std::string::npos; }, 10s));
        program.form1().BitBtn8Click();  // off again
    }
    EXPECT_TRUE(boxes.empty());

    ASSERT_EQ(server.caught.size(), 2u);
    // The text stops at "od " because the time that follows differs from run to run. The Polish
    // locale gives the decimal comma.
    EXPECT_TRUE(server.caught[0].body.contains(
        QStringLiteral("Chłodnia 1: 12,3 °C, powyżej górnej granicy 8,0 °C od ")))
        << server.caught[0].body.toStdString();
    EXPECT_TRUE(server.caught[1].body.contains(
        QStringLiteral("6,0 °C, znów poniżej górnej granicy 8,0 °C")))
        << server.caught[1].body.toStdString();
    EXPECT_EQ(server.caught[1].replacesId, 1u);  // the end replaces the start

    const std::string env = bytesOf(envFile);
    // The command sorts its variables, so these three lines stand together. A new variable sorting
    // between them would break this match.
    EXPECT_NE(env.find("KALORVIS_EVENT=start\nKALORVIS_LIMIT=8\nKALORVIS_ROOM=Chłodnia 1\n"),
              std::string::npos)
        << env;
    // The environment has a decimal point where the notification has a comma.
    EXPECT_NE(env.find("KALORVIS_TEMPERATURE=12.3\n"), std::string::npos) << env;
    EXPECT_NE(env.find("KALORVIS_EVENT=end\n"), std::string::npos) << env;

    Archive archive(folder.path("archive.sqlite3"), Archive::Mode::ReadOnly);
    const std::vector<AlarmRecord> alarms = archive.alarms();
    ASSERT_EQ(alarms.size(), 1u);
    EXPECT_EQ(alarms[0].kind, AlarmRecord::Kind::Above);
    EXPECT_TRUE(alarms[0].endUtc.has_value());
    // The extreme is the peak of 12.3 °C, not the 6.0 °C at which the alarm ended.
    EXPECT_EQ(alarms[0].extremeTenths, 123);
    // The setting upper=8 in tenths.
    EXPECT_EQ(alarms[0].limitTenths, 80);
}

}  // namespace
}  // namespace kalorvis
