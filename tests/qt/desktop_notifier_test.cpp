// Desktop notifications on a private session bus: what reaches the
// notification service, and that a service that is absent or never answers
// costs the program nothing but the notification.

#include <gtest/gtest.h>

#include <QSignalSpy>
#include <cstdlib>
#include <ctime>

#include "app/watch/alarm_texts.h"
#include "app/watch/desktop_notifier.h"
#include "tests/e2e/run_until.h"
#include "tests/qt/notification_bus.h"

namespace kalorvis {
namespace {

using testing_support::CaughtNotification;
using testing_support::FakeNotificationServer;
using testing_support::PrivateBus;
using testing_support::runUntil;

// Most tests open a connection to the private bus for the notifier and, where a service is wanted,
// a second one on which FakeNotificationServer registers before the first notify(). Calls go out
// through notify() and their outcome arrives later, so a test turns the event loop with runUntil()
// before it reads the counters or server.caught. Replacing works in two steps: the service's
// answer gives a number, and a later call with the same key sends that number back. The last test
// needs no bus; it turns plain alarm events into texts under a fixed time zone.
class DesktopNotifierTest : public ::testing::Test {
  protected:
    // A skip in SetUp() keeps the test body from running, so a machine that cannot start a bus
    // reports these tests as skipped, not failed.
    void SetUp() override {
        if (bus_.address().isEmpty()) GTEST_SKIP() << "dbus-daemon is missing: no private bus";
    }
    // GoogleTest builds a new fixture for each test, so a service registered in one test is gone
    // in the next. As a member the bus also outlives the notifier and the server, which are locals
    // of the test body.
    PrivateBus bus_;
};

TEST_F(DesktopNotifierTest, TheServiceGetsTheTextsAndAReminderReplacesTheStart) {
    FakeNotificationServer server;
    // The service must own its name before the first call goes out, or that call would fail as in
    // the test of the absent service.
    ASSERT_TRUE(server.registerOn(bus_.connect(QStringLiteral("server"))));
    DesktopNotifier notifier(bus_.connect(QStringLiteral("program")));
    QSignalSpy answered(&notifier, &DesktopNotifier::answered);

    notifier.notify(QStringLiteral("Alarm temperatury: Chłodnia"),
                    QStringLiteral("Chłodnia: 9,5 °C, powyżej górnej granicy 8,0 °C od 09:40."),
                    DesktopNotifier::Urgency::Critical, 1);
    // The reminder goes once the service has numbered the start.
    ASSERT_TRUE(runUntil([&] { return answered.count() == 1; }));
    // Same key 1 as the start, which the service has answered with number 1, so this call carries
    // 1 as the number to replace.
    notifier.notify(QStringLiteral("Alarm temperatury trwa: Chłodnia"), QStringLiteral("..."),
                    DesktopNotifier::Urgency::Critical, 1);
    notifier.notify(QStringLiteral("Inne"), QStringLiteral("..."), DesktopNotifier::Urgency::Normal,
                    0);
    // Fatal on failure, because the checks below index caught[0] to caught[2]. The calls leave on
    // one connection and the bus keeps their order.
    ASSERT_TRUE(runUntil([&] { return server.caught.size() == 3; }));

    const CaughtNotification& first = server.caught[0];
    EXPECT_EQ(first.appName, QStringLiteral("Kalorvis"));
    // Nothing was numbered under key 1 yet, and 0 asks the service for a new notification.
    EXPECT_EQ(first.replacesId, 0u);
    EXPECT_EQ(first.summary, QStringLiteral("Alarm temperatury: Chłodnia"));
    EXPECT_EQ(first.body,
              QStringLiteral("Chłodnia: 9,5 °C, powyżej górnej granicy 8,0 °C od 09:40."));
    // The urgency travels as a number among the hints; Critical must arrive as 2.
    EXPECT_EQ(first.hints.value(QStringLiteral("urgency")).toInt(), 2);
    EXPECT_EQ(server.caught[1].replacesId, 1u);  // the start's number
    EXPECT_EQ(server.caught[2].replacesId, 0u);  // key 0: always a new one
    EXPECT_EQ(notifier.failed(), 0);
}

TEST_F(DesktopNotifierTest, AnAbsentServiceFailsEachCallAndIsLoggedOnce) {
    // No server is registered on this bus, so the bus itself answers both calls with an error.
    DesktopNotifier notifier(bus_.connect(QStringLiteral("program")));
    QSignalSpy logged(&notifier, &DesktopNotifier::failedOnce);
    notifier.notify(QStringLiteral("a"), QStringLiteral("b"), DesktopNotifier::Urgency::Normal);
    notifier.notify(QStringLiteral("c"), QStringLiteral("d"), DesktopNotifier::Urgency::Normal);
    // notify() returned without an answer; the failures come later.
    EXPECT_EQ(notifier.failed(), 0);
    ASSERT_TRUE(runUntil([&] { return notifier.failed() == 2; }));
    // Read after the second failure, when a signal for each failure would have made this 2.
    EXPECT_EQ(logged.count(), 1);
}

TEST_F(DesktopNotifierTest, AServiceThatNeverAnswersIsNotWaitedFor) {
    // With false the fake records the calls in caught but sends no answer.
    FakeNotificationServer silent(false);
    ASSERT_TRUE(silent.registerOn(bus_.connect(QStringLiteral("server"))));
    DesktopNotifier notifier(bus_.connect(QStringLiteral("program")));
    for (int i = 0; i < 3; ++i)
        notifier.notify(QStringLiteral("Alarm"), QStringLiteral("x"),
                        DesktopNotifier::Urgency::Critical, 1);
    // Every call went out without one answer: none was waited for.
    ASSERT_TRUE(runUntil([&] { return silent.caught.size() == 3; }));
    // An unanswered call counts as sent and, at this point, not as failed.
    EXPECT_EQ(notifier.sent(), 3);
    EXPECT_EQ(notifier.failed(), 0);
    // Never numbered, so none replaces another.
    for (const CaughtNotification& n : silent.caught) EXPECT_EQ(n.replacesId, 0u);
}

// The connection is dead from the start. The failure must still be counted, and notify() must
// return although there is no one to talk to.
TEST_F(DesktopNotifierTest, NoBusAtAllFailsWithoutWaiting) {
    DesktopNotifier notifier(QDBusConnection::connectToBus(
        QStringLiteral("unix:path=/nonexistent/kalorvis-bus"), QStringLiteral("nowhere")));
    notifier.notify(QStringLiteral("a"), QStringLiteral("b"), DesktopNotifier::Urgency::Normal);
    ASSERT_TRUE(runUntil([&] { return notifier.failed() == 1; }));
    // Qt keeps connections by name for the whole process, so the name is given back here.
    QDBusConnection::disconnectFromBus(QStringLiteral("nowhere"));
}

// The texts: the place, the temperature, the limit, since when.
TEST(AlarmTexts, EachEventNamesThePlaceTheTemperatureTheLimitAndSinceWhen) {
    ::setenv("TZ", "UTC", 1);
    ::tzset();
    const std::int64_t since = 1765878000;  // 2025-12-16 09:40 UTC
    // 95 minutes after 09:40 is 11:15, the end time in the expected texts.
    const std::int64_t later = since + 95 * 60;
    struct Row {
        AlarmEvent event;
        const char* summary;
        const char* body;
    };
    using K = AlarmEvent::Kind;
    // Temperatures are in tenths: 95 reads "9,5" and -12 reads "-1,2". After the kind and the side
    // of the limit come the reading, the limit, the extreme and the two times. The Silent row lies
    // a day after its start, and its text gives the date as well as the hour.
    const Row rows[] = {
        {{K::Start, true, 95, 80, 95, since, since},
         "Alarm temperatury: Lodówka 2 (Apteka)",
         "Lodówka 2 (Apteka): 9,5 °C, powyżej górnej granicy 8,0 °C od 09:40."},
        {{K::Reminder, false, -12, 20, -15, since, later},
         "Alarm temperatury trwa: Lodówka 2 (Apteka)",
         "Lodówka 2 (Apteka): -1,2 °C, poniżej dolnej granicy 2,0 °C od 09:40."},
        {{K::End, true, 74, 80, 112, since, later},
         "Koniec alarmu temperatury: Lodówka 2 (Apteka)",
         "Lodówka 2 (Apteka): 7,4 °C, znów poniżej górnej granicy 8,0 °C. Przekroczenie od "
         "09:40 do 11:15, najwyżej 11,2 °C."},
        {{K::End, false, 25, 20, -15, since, later},
         "Koniec alarmu temperatury: Lodówka 2 (Apteka)",
         "Lodówka 2 (Apteka): 2,5 °C, znów powyżej dolnej granicy 2,0 °C. Przekroczenie od "
         "09:40 do 11:15, najniżej -1,5 °C."},
        {{K::Silent, true, std::nullopt, std::nullopt, std::nullopt, since, since + 86400},
         "Brak odczytu: Lodówka 2 (Apteka)",
         "Lodówka 2 (Apteka): rejestrator nie odpowiada od 16.12.2025 09:40."},
        {{K::SilentEnd, true, 50, std::nullopt, std::nullopt, since, later},
         "Odczyt wrócił: Lodówka 2 (Apteka)",
         "Lodówka 2 (Apteka): rejestrator odpowiada znowu (5,0 °C). Brak odczytu od 09:40 do "
         "11:15."},
    };
    const QString place = watchedPlace("Apteka", "Lodówka 2");
    for (const Row& row : rows) {
        const AlarmTexts texts = alarmTexts(row.event, place, ",");
        EXPECT_EQ(texts.summary.toStdString(), row.summary);
        EXPECT_EQ(texts.body.toStdString(), row.body);
    }
    // With one name blank the other stands alone without brackets, a single space counts as blank,
    // and with both blank the program's name takes the place.
    EXPECT_EQ(watchedPlace("", "Mroźnia").toStdString(), "Mroźnia");
    EXPECT_EQ(watchedPlace("Apteka", " ").toStdString(), "Apteka");
    EXPECT_EQ(watchedPlace("", "").toStdString(), "Kalorvis");
    ::unsetenv("TZ");
    ::tzset();
}

}  // namespace
}  // namespace kalorvis
