// The live watch wired to its channels: each alarm reaches the desktop
// notification, the tray icon, the alarm command and the archive, each on
// its own, so a notification service that never answers or an archive that
// cannot be opened keeps no other channel from the alarm.

#include <gtest/gtest.h>

#include <QAction>
#include <QColor>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>

#include "app/watch/desktop_notifier.h"
#include "app/watch/live_alarms.h"
#include "app/watch/tray_icon.h"
#include "archive/archive.h"
#include "tests/e2e/run_until.h"
#include "tests/qt/notification_bus.h"
#include "tests/support/temp_folder.h"

namespace kalorvis {
namespace {

using testing_support::bytesOf;
using testing_support::CaughtNotification;
using testing_support::FakeNotificationServer;
using testing_support::PrivateBus;
using testing_support::runUntil;
using testing_support::TempFolder;

// Readings are passed as whole tenths times this, so 95 * kTenth is 95000, or 9.5 °C, while the
// limits are set in plain tenths, where 80 is 8.0 °C.
constexpr TempValue kTenth = 1000;  // ten-thousandths in a tenth of a degree

// Samples one pixel, the middle of the top row, so it tells the icon's background colour and not
// what is drawn further down. Both bounds count: a light or yellow pixel has a high red part too,
// but its green part is 60 or more.
bool red(const QImage& picture) {
    const QColor face = picture.pixelColor(picture.width() / 2, 0);
    return face.red() > 150 && face.green() < 60;
}

// Gives each test its own folder, tray icon and hand-moved clock. A test passes now_ to the watch
// through nowUtc and advances it between calls, so minutes of alarm or silence pass without
// waiting. Only what goes through another process or the bus has to be waited for with runUntil;
// the watch's state, the tray and the archive are checked straight after the call.
class LiveAlarmsTest : public ::testing::Test {
  protected:
    // With no delay, the first reading above 8.0 °C starts the alarm. The readings that end one in
    // these tests, 7.0 °C and lower, also lie below 8.0 less the 0.5 of hysteresis, so they end it
    // at once.
    ProgramSettings settings() const {
        ProgramSettings s;
        s.firstRoom().limits.upperTenths = 80;
        s.firstRoom().limits.delayMinutes = 0;
        s.firstRoom().limits.hysteresisTenths = 5;
        // Pasted into a shell line, this name would close a quote, run touch and comment out the
        // rest. The file it would create is the sign that a value was taken as command text.
        s.firstRoom().name = "\"; touch " + folder_.path("injected") + " #";
        // Appends what the command was given; the values only in its
        // environment, so the room's name above stays a value.
        s.alarmCommand = "env | grep '^KALORVIS_' | sort >> '" + folder_.path("env.txt") +
                         "'; echo >> '" + folder_.path("env.txt") + "'";
        // Each run appends its sorted variables and then an empty line, so the file gathers the
        // runs of a whole test and a later search can still find an earlier event.
        return s;
    }
    // Reads the file anew at each call, which lets a runUntil condition see what the command has
    // written since the last look.
    std::string commandOutput() { return bytesOf(folder_.path("env.txt")); }

    TempFolder folder_{"kalorvis-alarms"};
    std::int64_t now_ = 1765878000;  // 2025-12-16 09:40 UTC
    TrayIcon tray_{{}, ","};
};

// One alarm is taken from start to end with the notification service silent and the archive
// absent, and each remaining channel is checked at both moments.
TEST_F(LiveAlarmsTest, AServiceThatNeverAnswersKeepsNeitherTheTrayNorTheCommandFromTheAlarm) {
    PrivateBus bus;
    if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon is missing: no private bus";
    // The server still records what it is sent, so the test can read the notifications although
    // the program gets no answer to them.
    FakeNotificationServer silent(false);
    ASSERT_TRUE(silent.registerOn(bus.connect(QStringLiteral("server"))));
    DesktopNotifier notifier(bus.connect(QStringLiteral("program")));

    LiveAlarms::Channels channels;
    channels.notifier = &notifier;
    channels.tray = &tray_;
    channels.archive = [] { return nullptr; };  // an archive that cannot be opened
    channels.archiveError = [] { return std::string("Archiwum nie daje się otworzyć."); };
    channels.nowUtc = [this] { return now_; };
    LiveAlarms alarms(settings(), ",", channels);

    // A reading inside the limit comes first, to show that the icon is not red before the alarm.
    alarms.reading(50 * kTenth);
    EXPECT_FALSE(red(tray_.picture()));
    now_ += 60;
    alarms.reading(95 * kTenth);
    ASSERT_TRUE(alarms.inAlarm());
    // No waiting here: the tray must have changed by the time reading() returns, whatever the
    // slower channels do.
    EXPECT_TRUE(red(tray_.picture()));
    EXPECT_TRUE(tray_.toolTip().contains(QStringLiteral("9,5 °C")));
    EXPECT_TRUE(tray_.toolTip().contains(QStringLiteral("do 8,0 °C")));
    ASSERT_TRUE(runUntil(
        [&] { return commandOutput().find("KALORVIS_EVENT=start") != std::string::npos; }));
    ASSERT_TRUE(runUntil([&] { return silent.caught.size() == 1; }));
    // The clock began at 09:40 UTC and moved 60 seconds, hence 09:41; the match needs the time to
    // be shown in UTC.
    EXPECT_TRUE(silent.caught[0].body.contains(
        QStringLiteral("9,5 °C, powyżej górnej granicy 8,0 °C od 09:41")))
        << silent.caught[0].body.toStdString();

    now_ += 60;
    alarms.reading(70 * kTenth);
    EXPECT_FALSE(alarms.inAlarm());
    EXPECT_FALSE(red(tray_.picture()));
    ASSERT_TRUE(
        runUntil([&] { return commandOutput().find("KALORVIS_EVENT=end") != std::string::npos; }));
    // The second notification must go out although the first was never answered.
    ASSERT_TRUE(runUntil([&] { return silent.caught.size() == 2; }));
    EXPECT_TRUE(silent.caught[1].summary.startsWith(QStringLiteral("Koniec alarmu temperatury")));

    const std::string out = commandOutput();
    // The command gets numbers in a fixed form, with a point and no trailing zero: 9.5 and 8,
    // where the tray shows 9,5 and 8,0.
    EXPECT_NE(out.find("KALORVIS_TEMPERATURE=9.5\n"), std::string::npos) << out;
    EXPECT_NE(out.find("KALORVIS_LIMIT=8\n"), std::string::npos) << out;
    EXPECT_NE(out.find("KALORVIS_SINCE="), std::string::npos) << out;
    EXPECT_NE(out.find("KALORVIS_ROOM=\"; touch "), std::string::npos) << out;
    // Checked only after both runs have written their output, since before that the file's absence
    // would prove nothing.
    EXPECT_FALSE(std::filesystem::exists(folder_.path("injected")));
}

// Three readings make one record: it starts at the first, ends 600 + 600 seconds later at the
// third, and keeps 11.2 °C from the middle one as its extreme.
TEST_F(LiveAlarmsTest, AlarmsAreKeptInTheArchiveWithTheirEnd) {
    Archive archive(folder_.path("archive.sqlite3"));
    LiveAlarms::Channels channels;
    channels.tray = &tray_;
    channels.archive = [&archive] { return &archive; };
    channels.nowUtc = [this] { return now_; };
    ProgramSettings s = settings();
    s.alarmCommand.clear();
    LiveAlarms alarms(s, ",", channels);

    alarms.reading(95 * kTenth);
    now_ += 600;
    alarms.reading(112 * kTenth);
    now_ += 600;
    alarms.reading(60 * kTenth);
    const std::vector<AlarmRecord> kept = archive.alarms();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].kind, AlarmRecord::Kind::Above);
    EXPECT_EQ(kept[0].startUtc, 1765878000);
    EXPECT_EQ(kept[0].endUtc, 1765878000 + 1200);
    EXPECT_EQ(kept[0].extremeTenths, 112);
    EXPECT_EQ(kept[0].limitTenths, 80);
}

// Cyclic reading and a lasting alarm each keep the timer going on their own, so the test switches
// them on and off separately.
TEST_F(LiveAlarmsTest, TheWatchTicksOnlyWhileCyclicReadingIsOnOrAnAlarmLasts) {
    LiveAlarms::Channels channels;
    channels.tray = &tray_;
    channels.nowUtc = [this] { return now_; };
    ProgramSettings s = settings();
    s.alarmCommand.clear();
    LiveAlarms alarms(s, ",", channels);
    EXPECT_FALSE(alarms.ticking());
    alarms.reading(50 * kTenth);
    EXPECT_FALSE(alarms.ticking());
    alarms.cyclic(true);
    EXPECT_TRUE(alarms.ticking());
    // The tray's menu entry must follow a switch made through the watch itself.
    EXPECT_TRUE(tray_.cyclicAction()->isChecked());
    alarms.cyclic(false);
    EXPECT_FALSE(alarms.ticking());
    // A clicked reading outside: reminders need the timer until it ends.
    alarms.reading(95 * kTenth);
    EXPECT_TRUE(alarms.ticking());
    alarms.reading(50 * kTenth);
    EXPECT_FALSE(alarms.ticking());
}

// With a limit of 5 silent minutes, the tick 4 minutes after the reading raises nothing and the
// one at 6 minutes does. The ticks are called by hand because the clock moves only when the test
// moves it.
TEST_F(LiveAlarmsTest, SilenceWithCyclicReadingOnIsAnAlarmTillTheNextReading) {
    LiveAlarms::Channels channels;
    channels.tray = &tray_;
    channels.nowUtc = [this] { return now_; };
    ProgramSettings s = settings();
    s.firstRoom().silentMinutes = 5;
    LiveAlarms alarms(s, ",", channels);
    alarms.cyclic(true);
    alarms.reading(50 * kTenth);
    now_ += 4 * 60;
    alarms.tick();
    EXPECT_FALSE(alarms.inAlarm());
    now_ += 2 * 60;
    alarms.tick();
    ASSERT_TRUE(alarms.inAlarm());
    EXPECT_TRUE(red(tray_.picture()));
    // The line end in the pattern keeps "silent-end" from matching as the start of a silence.
    ASSERT_TRUE(runUntil(
        [&] { return commandOutput().find("KALORVIS_EVENT=silent\n") != std::string::npos; }));
    // An ordinary 5.0 °C is enough to end the alarm, which was about missing readings and not
    // about the temperature.
    alarms.reading(50 * kTenth);
    EXPECT_FALSE(alarms.inAlarm());
    ASSERT_TRUE(runUntil(
        [&] { return commandOutput().find("KALORVIS_EVENT=silent-end") != std::string::npos; }));
}

}  // namespace
}  // namespace kalorvis

namespace kalorvis {
namespace {

// The signal carries the alarm's text when it starts and an empty text when it ends; a reading
// with no alarm before or after it sends nothing.
TEST_F(LiveAlarmsTest, TheAlarmThatIsOnIsShownUntilItEnds) {
    LiveAlarms::Channels channels;
    channels.tray = &tray_;
    channels.nowUtc = [this] { return now_; };
    ProgramSettings s = settings();
    s.alarmCommand.clear();
    s.firstRoom().name = "Chłodnia";
    LiveAlarms alarms(s, ",", channels);
    std::vector<QString> shown;
    QObject::connect(&alarms, &LiveAlarms::alarmShown,
                     [&shown](const QString& text) { shown.push_back(text); });

    alarms.reading(50 * kTenth);
    EXPECT_TRUE(shown.empty()) << "no alarm, nothing said";
    alarms.reading(95 * kTenth);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_TRUE(
        shown[0].startsWith(QStringLiteral("Chłodnia: 9,5 °C, powyżej górnej granicy "
                                           "8,0 °C od ")))
        << shown[0].toStdString();
    now_ += 600;
    alarms.reading(70 * kTenth);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_TRUE(shown[1].isEmpty());
}

// Switching the watch off ends a silence without any proof that the device answers again, so the
// desktop, the command and the archive must each tell this apart from a real end.
TEST_F(LiveAlarmsTest, CyclicReadingSwitchedOffDuringASilenceIsAWatchGapAndNoAllClear) {
    PrivateBus bus;
    if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon is missing: no private bus";
    FakeNotificationServer server;
    ASSERT_TRUE(server.registerOn(bus.connect(QStringLiteral("server"))));
    DesktopNotifier notifier(bus.connect(QStringLiteral("program")));
    Archive archive(folder_.path("archive.sqlite3"));

    LiveAlarms::Channels channels;
    channels.notifier = &notifier;
    channels.tray = &tray_;
    channels.archive = [&] { return &archive; };
    channels.nowUtc = [this] { return now_; };
    ProgramSettings s = settings();
    s.firstRoom().silentMinutes = 5;
    LiveAlarms alarms(s, ",", channels);
    alarms.cyclic(true);
    // No reading has come at all, so the silence is counted from the moment cyclic reading was
    // switched on: 6 minutes against a limit of 5.
    now_ += 6 * 60;
    alarms.tick();
    ASSERT_TRUE(alarms.inAlarm());
    ASSERT_TRUE(runUntil([&] { return server.caught.size() == 1; }));
    alarms.cyclic(false);
    EXPECT_FALSE(alarms.inAlarm());
    ASSERT_TRUE(runUntil([&] { return server.caught.size() == 2; }));
    const CaughtNotification& gap = server.caught[1];
    EXPECT_TRUE(gap.summary.startsWith(QStringLiteral("Nadzór przerwany: ")))
        << gap.summary.toStdString();
    EXPECT_TRUE(gap.body.contains(QStringLiteral("To nie jest koniec alarmu")))
        << gap.body.toStdString();
    EXPECT_FALSE(gap.body.contains(QStringLiteral("odpowiada znowu"))) << gap.body.toStdString();
    EXPECT_EQ(gap.replacesId, 1u);  // it takes the silence's place on the desktop
    ASSERT_TRUE(runUntil(
        [&] { return commandOutput().find("KALORVIS_EVENT=watch-off") != std::string::npos; }));
    // Looked for only once "watch-off" has arrived, so the command has already run for the
    // switch-off when the all-clear is found missing.
    EXPECT_EQ(commandOutput().find("silent-end"), std::string::npos) << commandOutput();
    // The archive keeps the silence as ended when the watch stopped.
    const std::vector<AlarmRecord> kept = archive.alarms();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].kind, AlarmRecord::Kind::Silence);
    // The clock has not moved since cyclic(false), so now_ is still the moment the watch stopped.
    EXPECT_EQ(kept[0].endUtc, now_);
}

TEST_F(LiveAlarmsTest,
       TheProgramEndingDuringAnAlarmWithdrawsItsNotificationsAndEndsItInTheArchive) {
    PrivateBus bus;
    if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon is missing: no private bus";
    FakeNotificationServer server;
    ASSERT_TRUE(server.registerOn(bus.connect(QStringLiteral("server"))));
    DesktopNotifier notifier(bus.connect(QStringLiteral("program")));
    Archive archive(folder_.path("archive.sqlite3"));

    LiveAlarms::Channels channels;
    channels.notifier = &notifier;
    channels.archive = [&] { return &archive; };
    channels.nowUtc = [this] { return now_; };
    ProgramSettings s = settings();
    s.alarmCommand.clear();
    int answered = 0;
    // Connected before the first reading, so that the answer to its notification is counted.
    QObject::connect(&notifier, &DesktopNotifier::answered, [&] { ++answered; });
    // Held by pointer so the watch can be destroyed while the notifier, the bus and the archive
    // live on; the withdrawal is still on its way to the server after the watch is gone.
    auto alarms = std::make_unique<LiveAlarms>(s, ",", channels);
    alarms->reading(95 * kTenth);
    ASSERT_TRUE(alarms->inAlarm());
    // The service's number must be known before it can be withdrawn.
    ASSERT_TRUE(runUntil([&] { return answered == 1; }));
    now_ += 300;
    // The clock moves first, so the record's end, 300 seconds after its start, can only come from
    // the stop and not from the last reading.
    alarms->stopWatch();
    alarms.reset();
    ASSERT_TRUE(runUntil([&] { return server.closed.size() == 1; }));
    // The fake service numbers its notifications from 1, so this is the alarm's own.
    EXPECT_EQ(server.closed[0], 1u);
    // No notification of its own on the way out: the desktop is left clean.
    EXPECT_EQ(server.caught.size(), 1u);
    const std::vector<AlarmRecord> kept = archive.alarms();
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].kind, AlarmRecord::Kind::Above);
    EXPECT_EQ(kept[0].endUtc, now_);
    EXPECT_EQ(kept[0].extremeTenths, 95);
}

}  // namespace
}  // namespace kalorvis
