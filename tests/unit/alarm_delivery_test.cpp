// What every watch does with an alarm besides showing it: the command hears
// each event in its environment, the archive keeps each alarm from its start
// to its end, a silence and an excursion each on their own, and neither
// channel keeps the other from the alarm.
#include "watch/alarm_delivery.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <vector>

#include "archive/archive.h"
#include "tests/support/poll_until.h"
#include "tests/support/temp_folder.h"

namespace kalorvis {
namespace {

using testing_support::bytesOf;
using testing_support::pollUntil;
using testing_support::TempFolder;

AlarmEvent event(AlarmEvent::Kind kind, std::int64_t since, std::int64_t at) {
    AlarmEvent e;
    e.kind = kind;
    e.tenths = 95;
    e.limitTenths = 80;
    e.extremeTenths = 97;
    e.sinceUtc = since;
    e.atUtc = at;
    return e;
}

struct DeliveryRig {
    TempFolder folder{"kalorvis-delivery"};
    std::mutex mutex;
    std::vector<std::string> logged;
    AlarmCommandRunner runner{[this](const std::string& line) { log(line); }};
    void log(const std::string& line) {
        std::lock_guard lock(mutex);
        logged.push_back(line);
    }
    std::size_t loggedCount() {
        std::lock_guard lock(mutex);
        return logged.size();
    }
    std::string command() const {
        return "echo \"$KALORVIS_EVENT $KALORVIS_ROOM\" >> " + folder.path("heard");
    }
};

TEST(AlarmDelivery, TheArchiveKeepsEachAlarmFromStartToEndAndTheCommandHearsEveryEvent) {
    DeliveryRig rig;
    Archive archive(rig.folder.path("a.sqlite3"));
    AlarmDelivery delivery(rig.runner, {[&] { return &archive; }, {}, {}});
    using Kind = AlarmEvent::Kind;
    // A silence lasts while an excursion starts and ends: each closes its own.
    delivery.deliver(event(Kind::Silent, 1000, 1300), rig.command(), "Lodówka");
    delivery.deliver(event(Kind::Start, 2000, 2600), rig.command(), "Lodówka");
    delivery.deliver(event(Kind::Reminder, 2000, 4400), rig.command(), "Lodówka");
    delivery.deliver(event(Kind::End, 2000, 5000), rig.command(), "Lodówka");
    delivery.deliver(event(Kind::SilentEnd, 1000, 6000), rig.command(), "Lodówka");

    const std::vector<AlarmRecord> alarms = archive.alarms();
    ASSERT_EQ(alarms.size(), 2u);  // a reminder is no new alarm
    EXPECT_EQ(alarms[0].kind, AlarmRecord::Kind::Silence);
    EXPECT_EQ(alarms[0].startUtc, 1000);
    EXPECT_EQ(alarms[0].endUtc, 6000);
    EXPECT_EQ(alarms[1].kind, AlarmRecord::Kind::Above);
    EXPECT_EQ(alarms[1].startUtc, 2000);
    EXPECT_EQ(alarms[1].endUtc, 5000);
    EXPECT_EQ(alarms[1].limitTenths, 80);

    ASSERT_TRUE(pollUntil([&] { return rig.loggedCount() == 5; }, std::chrono::seconds(30)));
    const std::string heard = bytesOf(rig.folder.path("heard"));
    for (const char* line : {"silent Lodówka\n", "start Lodówka\n", "reminder Lodówka\n",
                             "end Lodówka\n", "silent-end Lodówka\n"})
        EXPECT_NE(heard.find(line), std::string::npos) << heard;
}

TEST(AlarmDelivery, AnArchiveThatCannotBeOpenedKeepsNoCommandFromTheAlarm) {
    DeliveryRig rig;
    AlarmDelivery delivery(rig.runner, {[] { return static_cast<Archive*>(nullptr); },
                                        [] { return std::string("archiwum zajęte"); },
                                        [&](const std::string& line) { rig.log(line); }});
    delivery.deliver(event(AlarmEvent::Kind::Start, 2000, 2600), rig.command(), "Mroźnia");
    // The archive's line, and the command's outcome when it ended.
    ASSERT_TRUE(pollUntil([&] { return rig.loggedCount() == 2; }, std::chrono::seconds(30)));
    EXPECT_EQ(bytesOf(rig.folder.path("heard")), "start Mroźnia\n");
    std::lock_guard lock(rig.mutex);
    EXPECT_NE(std::find(rig.logged.begin(), rig.logged.end(),
                        "alarm nie trafił do archiwum: archiwum zajęte"),
              rig.logged.end());
}

TEST(AlarmDelivery, NoCommandRunsWhenNoneIsSet) {
    DeliveryRig rig;
    Archive archive(rig.folder.path("a.sqlite3"));
    AlarmDelivery delivery(rig.runner, {[&] { return &archive; }, {}, {}});
    delivery.deliver(event(AlarmEvent::Kind::Start, 2000, 2600), "", "Lodówka");
    EXPECT_EQ(archive.alarms().size(), 1u);
    EXPECT_EQ(rig.loggedCount(), 0u);
}

}  // namespace
}  // namespace kalorvis
