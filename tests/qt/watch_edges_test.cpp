// The watch's edges: a room's name reaches a markup-reading notification
// server as written, a failing alarm command is told once per streak, the
// tray's tooltip names every alarm that lasts with the latest reading, a
// reminder says when its reading was taken, "Wypróbuj" runs the command
// without blocking, a refusal in "Ustawienia" moves nothing, and the tray
// icon appears when a tray starts after the program.

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTimer>
#include <cstdlib>
#include <filesystem>

#include "app/watch/alarm_texts.h"
#include "app/watch/desktop_notifier.h"
#include "app/watch/live_alarms.h"
#include "app/watch/settings_dialog.h"
#include "app/watch/settings_store.h"
#include "app/watch/tray_icon.h"
#include "tests/e2e/run_until.h"
#include "tests/qt/notification_bus.h"
#include "tests/support/temp_folder.h"

namespace kalorvis {
namespace {

using testing_support::FakeNotificationServer;
using testing_support::PrivateBus;
using testing_support::runUntil;
using testing_support::TempFolder;

// Limits are held in tenths and readings in ten-thousandths: 95 * kTenth is 95000, or 9,5 °C,
// which is over an upper limit of 80 tenths, 8,0 °C.
constexpr TempValue kTenth = 1000;  // ten-thousandths in a tenth of a degree

TEST(NotificationMarkup, EscapedOnlyForAServerThatReadsMarkup) {
    PrivateBus bus;
    if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon is missing: no private bus";
    const QString body = QStringLiteral("Chłodnia <1> & \"2\": 9,5 °C");
    struct Row {
        const char* name;
        std::optional<QStringList> capabilities;
        QString expected;
    };
    // Only the angle brackets and the ampersand are escaped; the quotes stay as they are. A server
    // that never tells its capabilities is treated as one that reads plain text.
    const Row rows[] = {
        {"markup", QStringList{QStringLiteral("body"), QStringLiteral("body-markup")},
         QStringLiteral("Chłodnia &lt;1&gt; &amp; \"2\": 9,5 °C")},
        {"plain", QStringList{QStringLiteral("body")}, body},
        {"no answer to the question", std::nullopt, body},
    };
    // QtDBus keeps connections by name, so the number gives each round fresh ones instead of those
    // of the round before.
    int n = 0;
    for (const Row& row : rows) {
        ++n;
        FakeNotificationServer server;
        server.capabilities = row.capabilities;
        ASSERT_TRUE(server.registerOn(bus.connect(QStringLiteral("server%1").arg(n))));
        DesktopNotifier notifier(bus.connect(QStringLiteral("program%1").arg(n)));
        notifier.notify(QStringLiteral("Alarm <b>"), body, DesktopNotifier::Urgency::Critical);
        // Nothing waits between the two calls, so the second may be made while the question about
        // capabilities is still open. Both must arrive, with the same body.
        notifier.notify(QStringLiteral("Alarm"), body, DesktopNotifier::Urgency::Critical);
        ASSERT_TRUE(runUntil([&] { return server.caught.size() == 2; })) << row.name;
        for (const auto& caught : server.caught)
            EXPECT_EQ(caught.body.toStdString(), row.expected.toStdString()) << row.name;
        // The summary is plain text by the standard: never escaped.
        EXPECT_EQ(server.caught[0].summary, QStringLiteral("Alarm <b>")) << row.name;
        QDBusConnection::disconnectFromBus(QStringLiteral("server%1").arg(n));
    }
}

class WatchEdges : public ::testing::Test {
  protected:
    ProgramSettings settings(const std::string& command) const {
        ProgramSettings s;
        // With no delay the first reading above 8,0 °C starts an alarm. The hysteresis is 0,5 °C,
        // so the 6,0 °C used below is well clear of the limit and ends it.
        s.firstRoom().limits.upperTenths = 80;
        s.firstRoom().limits.delayMinutes = 0;
        s.firstRoom().limits.hysteresisTenths = 5;
        s.firstRoom().silentMinutes = 5;
        s.firstRoom().name = "Chłodnia";
        s.alarmCommand = command;
        return s;
    }
    TempFolder folder_{"kalorvis-edges"};
    // The tests move this clock by hand; nowUtc reads it anew at each call, so minutes pass
    // without waiting.
    std::int64_t now_ = 1765878000;  // 2025-12-16 09:40 UTC
    // The last argument answers that no tray is present, so these tests need no desktop tray; the
    // tooltip can be read all the same.
    TrayIcon tray_{{}, ",", nullptr, [] { return false; }};
};

TEST_F(WatchEdges, AFailingCommandIsToldOncePerStreak) {
    PrivateBus bus;
    if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon is missing: no private bus";
    FakeNotificationServer server;
    ASSERT_TRUE(server.registerOn(bus.connect(QStringLiteral("server"))));
    DesktopNotifier notifier(bus.connect(QStringLiteral("program")));
    LiveAlarms::Channels channels;
    channels.notifier = &notifier;
    channels.tray = &tray_;
    channels.nowUtc = [this] { return now_; };
    LiveAlarms alarms(settings("exit 3"), ",", channels);
    QSignalSpy status(&alarms, &LiveAlarms::commandStatusChanged);
    // Counted by summary, because the alarm's own notifications reach the same server.
    const auto told = [&] {
        int count = 0;
        for (const auto& n : server.caught)
            count += n.summary == QStringLiteral("Kalorvis: polecenie alarmowe nie działa");
        return count;
    };
    // Start and end: two failures, one streak, told once.
    alarms.reading(95 * kTenth);
    now_ += 60;
    alarms.reading(60 * kTenth);
    // Three notifications in all: the alarm's start, its end and a single one about the command,
    // although it failed twice.
    ASSERT_TRUE(runUntil([&] { return told() == 1 && server.caught.size() == 3; }));
    EXPECT_TRUE(alarms.commandStatusText().contains(QStringLiteral("(kod 3)")))
        << alarms.commandStatusText().toStdString();
    EXPECT_EQ(status.count(), 1);
    // It runs well again: the status clears, nothing more is said.
    alarms.settingsChanged(settings("true"));
    now_ += 60;
    alarms.reading(95 * kTenth);
    ASSERT_TRUE(runUntil([&] { return alarms.commandStatusText().isEmpty(); }));
    EXPECT_EQ(status.count(), 2);
    // A new streak is told again.
    alarms.settingsChanged(settings("false"));
    now_ += 60;
    alarms.reading(60 * kTenth);
    ASSERT_TRUE(runUntil([&] { return told() == 2; }));
}

TEST_F(WatchEdges, TheTooltipNamesEveryLastingAlarmWithTheLatestReading) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    LiveAlarms::Channels channels;
    channels.tray = &tray_;
    channels.nowUtc = [this] { return now_; };
    LiveAlarms alarms(settings(""), ",", channels);
    alarms.reading(90 * kTenth);
    ASSERT_TRUE(alarms.inAlarm());
    now_ += 60;
    // The same excursion goes on with a higher reading: the tooltip must take the new value but
    // keep 09:40 as the start.
    alarms.reading(123 * kTenth);
    const std::string tip = tray_.toolTip().toStdString();
    EXPECT_NE(tip.find("Temperatura: 12,3 °C"), std::string::npos) << tip;
    EXPECT_NE(tip.find("Chłodnia: 12,3 °C, powyżej górnej granicy 8,0 °C od 09:40"),
              std::string::npos)
        << tip;
    EXPECT_EQ(tip.find(" 9 °C"), std::string::npos) << tip;
    // Cyclic reading on and no reading for silent_minutes: a silence, and the
    // excursion still lasts beside it.
    alarms.cyclic(true);
    // The last reading was at 09:41 and the clock now stands at 09:47, six minutes on, past the
    // five of silentMinutes. The silence is dated from the last reading, not from when tick()
    // noticed it.
    now_ += 6 * 60;
    alarms.tick();
    const std::string silent = tray_.toolTip().toStdString();
    EXPECT_NE(silent.find("powyżej górnej granicy 8,0 °C od 09:40"), std::string::npos) << silent;
    EXPECT_NE(silent.find("rejestrator nie odpowiada od 09:41"), std::string::npos) << silent;
    EXPECT_NE(silent.find("(odczyt z 09:41)"), std::string::npos) << silent;
    alarms.cyclic(false);
    ::unsetenv("TZ");
    ::tzset();
}

TEST(ReminderTexts, AnOldReadingSaysWhenItWasRead) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    const std::int64_t since = 1765878000;  // 2025-12-16 09:40 UTC
    struct Row {
        std::int64_t readUtc;
        const char* body;
    };
    // The reminder is made at 10:10. A reading ten seconds old gets no time, one from 09:40 the
    // same day gets its hour, and one from the day before gets its date as well.
    const Row rows[] = {
        {since + 30 * 60 - 10, "Chłodnia: 9,5 °C, powyżej górnej granicy 8,0 °C od 09:40."},
        {since, "Chłodnia: 9,5 °C (odczyt z 09:40), powyżej górnej granicy 8,0 °C od 09:40."},
        {since - 86400,
         "Chłodnia: 9,5 °C (odczyt z 15.12.2025 09:40), powyżej górnej granicy 8,0 °C od 09:40."},
    };
    for (const Row& row : rows) {
        AlarmEvent event;
        event.kind = AlarmEvent::Kind::Reminder;
        event.tenths = 95;
        event.limitTenths = 80;
        event.sinceUtc = since;
        event.atUtc = since + 30 * 60;
        EXPECT_EQ(
            alarmTexts(event, QStringLiteral("Chłodnia"), ",", row.readUtc).body.toStdString(),
            row.body);
    }
    ::unsetenv("TZ");
    ::tzset();
}

TEST_F(WatchEdges, TryRunsTheCommandWithoutBlockingAndShowsHowItEnded) {
    SettingsStore store(folder_.path("kalorvis.conf"));
    SettingsDialog dialog(store);
    dialog.show();
    auto* command = dialog.findChild<QLineEdit*>(QStringLiteral("command"));
    auto* button = dialog.findChild<QPushButton*>(QStringLiteral("tryCommand"));
    auto* result = dialog.findChild<QLabel*>(QStringLiteral("tryResult"));
    ASSERT_TRUE(command && button && result);
    // Set up before the click, so the signal cannot be missed however soon the command ends.
    QSignalSpy tried(&dialog, &SettingsDialog::tried);

    // The sleep keeps the command running while the checks right after the click are made. It
    // prints eight lines, of which the first five, up to w4, are shown and the rest become an
    // ellipsis; exit 4 gives the code in the message.
    command->setText(QStringLiteral(
        "sleep 1; echo \"zdarzenie $KALORVIS_EVENT\"; for i in 1 2 3 4 5 6 7; do echo w$i; "
        "done; exit 4"));
    button->click();
    // Back at once: the window goes on while the command runs.
    EXPECT_FALSE(button->isEnabled());
    EXPECT_TRUE(result->text().startsWith(QStringLiteral("Polecenie działa")));
    ASSERT_TRUE(runUntil([&] { return tried.count() == 1; }, std::chrono::seconds(60)));
    const std::string text = result->text().toStdString();
    EXPECT_NE(text.find("zakończyło się błędem (kod 4)"), std::string::npos) << text;
    EXPECT_NE(text.find("zdarzenie test\nw1\nw2\nw3\nw4\n…"), std::string::npos) << text;
    EXPECT_EQ(text.find("w5"), std::string::npos) << text;
    EXPECT_TRUE(button->isEnabled());
    // Only tried: nothing was saved.
    EXPECT_FALSE(std::filesystem::exists(folder_.path("kalorvis.conf")));
}

TEST_F(WatchEdges, ARefusalInTheSettingsMovesNothingUnderThePointer) {
    SettingsStore store(folder_.path("kalorvis.conf"));
    SettingsDialog dialog(store);
    dialog.show();
    auto* upper = dialog.findChild<QLineEdit*>(QStringLiteral("upper"));
    auto* error = dialog.findChild<QLabel*>(QStringLiteral("error"));
    ASSERT_TRUE(upper && error);
    QList<QPushButton*> buttons = dialog.findChildren<QPushButton*>();
    QList<QPoint> before;
    // Positions are taken relative to the dialog, not to each parent, so a shift of a whole group
    // of widgets is caught too.
    for (QPushButton* b : buttons) before << b->mapTo(&dialog, QPoint(0, 0));
    const QPoint upperBefore = upper->mapTo(&dialog, QPoint(0, 0));

    upper->setText(QStringLiteral("ciepło"));
    dialog.accept();
    // A layout is redone through posted events; without handling them the old positions would be
    // compared and a shift missed.
    QApplication::processEvents();
    // Proves that the refusal is really on show; otherwise unmoved widgets would say nothing.
    ASSERT_TRUE(error->isVisible());
    EXPECT_EQ(upper->mapTo(&dialog, QPoint(0, 0)), upperBefore);
    for (int i = 0; i < buttons.size(); ++i)
        EXPECT_EQ(buttons[i]->mapTo(&dialog, QPoint(0, 0)), before[i])
            << buttons[i]->text().toStdString();
}

TEST(TrayLateStart, TheIconAppearsOnceATrayIsThere) {
    bool present = false;
    // The answer is captured by reference, so changing the variable later makes a tray "appear"
    // for the same icon.
    TrayIcon tray({}, ",", nullptr, [&present] { return present; });
    EXPECT_FALSE(tray.available());
    // Given while there is no tray: the reading must be kept, as the tooltip check at the end
    // finds 50 tenths as 5 °C.
    tray.showReading(50 * kTenth, QStringLiteral("09:40"));
    auto* look = tray.findChild<QTimer*>();
    ASSERT_NE(look, nullptr);
    EXPECT_TRUE(look->isActive());
    EXPECT_EQ(look->interval(), TrayIcon::kTrayLookMs);
    present = true;
    tray.lookForTray();  // what the timer does
    EXPECT_TRUE(tray.available());
    // Once the icon is there the timer has nothing left to look for and must stop.
    EXPECT_FALSE(look->isActive());
    EXPECT_TRUE(tray.toolTip().contains(QStringLiteral("5 °C")));
}

}  // namespace
}  // namespace kalorvis
