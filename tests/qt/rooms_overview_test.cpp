// "Pomieszczenia" and the tray of a site of several rooms: each row's texts
// and its state in words and colour, a double-click asking for the room, and
// the tray icon showing the worst room with every room in its tooltip.

#include <gtest/gtest.h>

#include <QAction>
#include <QMenu>
#include <QSignalSpy>
#include <QTableWidget>
#include <ctime>
#include <vector>

#include "app/watch/rooms_overview.h"
#include "app/watch/tray_icon.h"
#include "graphics/tray_picture.h"
#include "model/tenths.h"
#include "watch/room_watcher_texts.h"

namespace kalorvis {
namespace {

// Noon today, local time: the times of the day are written without a date.
std::int64_t noonToday() {
    // Only the time fields are overwritten, so today's date stays; mktime reads them as local time
    // and returns UTC seconds. An offset then has a known text: noon - 60 is shown as 11:59.
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    local.tm_hour = 12;
    local.tm_min = 0;
    local.tm_sec = 0;
    return static_cast<std::int64_t>(std::mktime(&local));
}

// Sets only the name, state, reading and limits. Times, memory estimate and watcher keep their
// defaults, so a test that needs them sets them itself.
RoomStatus room(const char* name, RoomCondition condition, std::optional<std::int32_t> tenths,
                std::optional<std::int32_t> upper) {
    RoomStatus status;
    status.name = name;
    status.condition = condition;
    status.latestTenths = tenths;
    status.limits.upperTenths = upper;
    // The lower limit is 6,0 °C under the upper: upper 80 gives lower 20, shown as "od 2,0 °C do
    // 8,0 °C". Without an upper limit neither is set, which the "nie ustawiono" row relies on.
    status.limits.lowerTenths = upper ? std::optional<std::int32_t>(*upper - 60) : std::nullopt;
    return status;
}

TEST(RoomsOverview, ARoomTheWatchServiceHoldsSaysSoBesideItsState) {
    const std::int64_t noon = noonToday();
    RoomStatus fridge = room("Lodówka", RoomCondition::InRange, 45, 80);
    fridge.latestAtUtc = noon - 60;
    fridge.watchedBy = serviceWatchesRoomText(4242);
    RoomsOverview overview(",");
    const std::vector<RoomStatus> rooms = {fridge};
    overview.showRooms(rooms, noon);
    EXPECT_EQ(overview.table().item(0, 1)->text(), QStringLiteral("4,5 °C"));
    // The watcher's sentence is appended to the state's words, not put in their place. Both halves
    // come from the text functions, so rewording those does not break this check.
    EXPECT_EQ(overview.table().item(0, 4)->text().toStdString(),
              roomConditionText(fridge) + ". " + serviceWatchesRoomText(4242));
}

// One room for each of five states in a single table, so that words and colours can be compared
// pairwise; then a second showRooms call on the same table checks the refresh.
TEST(RoomsOverview, EachRowSaysItsRoomAndItsStateInWordsAndColour) {
    const std::int64_t noon = noonToday();
    RoomStatus fridge = room("Lodówka", RoomCondition::InRange, 52, 80);
    fridge.latestAtUtc = noon - 60;
    fridge.lastDownloadUtc = noon - 3600;
    fridge.hoursUntilMemoryFull = 65.4;
    RoomStatus freezer = room("Zamrażarka", RoomCondition::Alarm, -121, -150);
    freezer.latestAtUtc = noon - 120;
    freezer.alarmSinceUtc = noon - 1800;
    // Zero hours is a value, unlike an estimate left unset: it must give "pełna" in the memory
    // column.
    freezer.hoursUntilMemoryFull = 0.0;
    const RoomStatus cold = room("Chłodnia", RoomCondition::Silent, 31, 40);
    const RoomStatus store = room("Magazyn", RoomCondition::PortMissing, std::nullopt, 40);
    const RoomStatus hall = room("Hala", RoomCondition::NotWatched, std::nullopt, std::nullopt);
    const std::vector<RoomStatus> rooms = {fridge, freezer, cold, store, hall};

    RoomsOverview overview(",");
    overview.showRooms(rooms, noon);
    QTableWidget& table = overview.table();
    EXPECT_EQ(overview.windowTitle(), QStringLiteral("Pomieszczenia"));
    ASSERT_EQ(table.rowCount(), 5);
    // QTableWidget::item gives a null pointer outside the table, so the row count is asserted
    // before this helper dereferences a cell.
    const auto cell = [&table](int row, int column) { return table.item(row, column)->text(); };

    EXPECT_EQ(cell(0, 0), QStringLiteral("Lodówka"));
    EXPECT_EQ(cell(0, 1), QStringLiteral("5,2 °C"));
    EXPECT_EQ(cell(0, 2), QStringLiteral("11:59"));
    EXPECT_EQ(cell(0, 3), QStringLiteral("od 2,0 °C do 8,0 °C"));
    EXPECT_EQ(cell(0, 5), QStringLiteral("11:00"));
    EXPECT_EQ(cell(0, 6).toStdString(), memoryLeftText(65.4));
    EXPECT_EQ(cell(1, 1), QStringLiteral("-12,1 °C"));
    EXPECT_EQ(cell(1, 4).toStdString(), roomConditionText(freezer));
    // The comparison status is an alarm without alarmSinceUtc. If the beginning were dropped from
    // the text, nothing would set the two apart.
    EXPECT_NE(cell(1, 4).toStdString(), roomConditionText(room("", RoomCondition::Alarm, 0, 0)))
        << "the alarm's beginning is said";
    EXPECT_EQ(cell(1, 6), QStringLiteral("pełna"));
    EXPECT_EQ(cell(3, 1), QStringLiteral("—"));
    EXPECT_EQ(cell(4, 3), QStringLiteral("nie ustawiono"));

    // Every state its own words and its own colour.
    for (int row = 0; row < 5; ++row) {
        const std::size_t k = static_cast<std::size_t>(row);
        EXPECT_EQ(cell(row, 4).toStdString(), roomConditionText(rooms[k])) << row;
        EXPECT_EQ(table.item(row, 4)->background().color(),
                  RoomsOverview::conditionColour(rooms[k].condition))
            << row;
        // Starting at row + 1 compares each pair once, ten pairs for five rows, and never a row
        // with itself.
        for (int other = row + 1; other < 5; ++other) {
            EXPECT_NE(cell(row, 4), cell(other, 4));
            EXPECT_NE(table.item(row, 4)->background().color(),
                      table.item(other, 4)->background().color());
        }
    }

    // A refresh keeps the rows and changes only what changed.
    std::vector<RoomStatus> later = rooms;
    later[1].condition = RoomCondition::InRange;
    later[1].alarmSinceUtc.reset();
    // Kept only to compare addresses after the refresh; it is not dereferenced, since a table that
    // replaced its item would have deleted this one.
    QTableWidgetItem* before = table.item(1, 4);
    overview.showRooms(later, noon);
    EXPECT_EQ(table.item(1, 4), before);
    EXPECT_EQ(cell(1, 4).toStdString(), roomConditionText(later[1]));
    EXPECT_EQ(table.item(1, 4)->background().color(),
              RoomsOverview::conditionColour(RoomCondition::InRange));
}

TEST(RoomsOverview, DoubleClickAsksForThatRoom) {
    RoomsOverview overview(",");
    const std::vector<RoomStatus> rooms = {room("A", RoomCondition::InRange, 50, 80),
                                           room("B", RoomCondition::InRange, 30, 80)};
    overview.showRooms(rooms, noonToday());
    // A spy records only what is emitted after it is constructed, so it comes before the
    // double-click.
    QSignalSpy chosen(&overview, &RoomsOverview::roomChosen);
    // The table's own signal is emitted directly, so no shown window or mouse position is needed.
    // Row 1 must come out as the room's index; column 3 plays no part in the answer.
    emit overview.table().cellDoubleClicked(1, 3);
    ASSERT_EQ(chosen.count(), 1);
    EXPECT_EQ(chosen.front().front().toInt(), 1);
}

TEST(TrayOfRooms, ShowsTheWorstRoomAndEveryRoomInItsTooltip) {
    TrayIcon tray({}, ",", nullptr, [] { return false; });
    const std::int64_t noon = noonToday();
    struct Case {
        const char* what;
        std::vector<RoomStatus> rooms;
        std::int32_t shownTenths;
        TrayLook look;
    };
    // State goes before temperature: the alarm at -100 wins over the silent room at 50 and the one
    // at 79. Among rooms in range, the smallest distance to the upper limit decides: 80 - 50 = 30,
    // -150 + 160 = 10 and 100 - 75 = 25, so the freezer at -160 is shown, though it is the
    // coldest.
    const Case cases[] = {
        {"an alarm before a warmer room",
         {room("A", RoomCondition::InRange, 79, 80), room("B", RoomCondition::Alarm, -100, -150),
          room("C", RoomCondition::Silent, 50, 40)},
         -100,
         TrayLook::Alarm},
        {"a silent recorder before a warmer room",
         {room("A", RoomCondition::InRange, 79, 80), room("C", RoomCondition::Silent, 30, 40)},
         30,
         TrayLook::Alarm},
        {"the warmest against its upper limit",
         {room("A", RoomCondition::InRange, 50, 80), room("B", RoomCondition::InRange, -160, -150),
          room("C", RoomCondition::InRange, 75, 100)},
         -160,
         TrayLook::Normal},
    };
    for (const Case& c : cases) {
        // One tray serves all the cases, so each call must also clear away the rooms of the case
        // before.
        tray.showRooms(c.rooms, noon);
        const std::string text = trayText(tenthsToTemperature(c.shownTenths));
        EXPECT_EQ(tray.picture(), trayPicture(text, c.look, 22)) << c.what;
        for (const RoomStatus& each : c.rooms) {
            // The colon belongs to the search: a bare "C" would also match the unit in "°C".
            EXPECT_TRUE(tray.toolTip().contains(QString::fromStdString(each.name) + ": "))
                << c.what << ": " << each.name;
            // Every room in the cases has a reading; a case with an empty one would need a check
            // before this dereference.
            EXPECT_TRUE(tray.toolTip().contains(
                QString::fromStdString(degreesTextOfTenths(*each.latestTenths, ","))))
                << c.what;
        }
    }
    // Back to one room: the one-room tooltip again.
    tray.showRooms({}, noon);
    // No showReading call was made on this tray, so its one-room tooltip has no reading to give.
    EXPECT_TRUE(tray.toolTip().startsWith(QStringLiteral("Kalorvis\nBrak odczytu")));
}

TEST(TrayOfRooms, OneRoomAnotherProgramWatchesIsShownFromItsStatus) {
    TrayIcon tray({}, ",", nullptr, [] { return false; });
    const std::int64_t noon = noonToday();
    // The tray's own reading, 2,1 °C at 11:00, differs from the held room's 9,5 °C at 11:59, so
    // each tooltip tells which source it came from.
    tray.showReading(tenthsToTemperature(21), QStringLiteral("11:00"));
    // The only room of a site may have no name: its line has none either.
    RoomStatus held = room("", RoomCondition::Alarm, 95, 80);
    held.latestAtUtc = noon - 60;
    held.alarmSinceUtc = noon - 600;
    held.watchedBy = serviceWatchesRoomText(4242);
    tray.showRooms(std::vector<RoomStatus>{held}, noon);
    // Compared whole, not by its start, so a stray ": " before the reading of the unnamed room
    // would fail.
    EXPECT_EQ(tray.toolTip().toStdString(), "Kalorvis\n9,5 °C o 11:59, " + roomConditionText(held));
    EXPECT_EQ(tray.picture(), trayPicture(trayText(tenthsToTemperature(95)), TrayLook::Alarm, 22));

    // The window's own room again: the one-room calls' reading.
    RoomStatus own = held;
    // Only watchedBy changes: the status still says 9,5 °C and an alarm, yet the tray must return
    // to the reading given by showReading.
    own.watchedBy.clear();
    tray.showRooms(std::vector<RoomStatus>{own}, noon);
    EXPECT_TRUE(tray.toolTip().startsWith(QStringLiteral("Kalorvis\nTemperatura: 2,1 °C o 11:00")))
        << tray.toolTip().toStdString();
}

TEST(TrayOfRooms, OffersTheRoomsOnlyWhereThereAreSeveral) {
    // Declared before the tray because the handler holds a reference to it and must not outlive
    // it.
    std::vector<std::size_t> asked;
    TrayHandlers handlers;
    handlers.showRoom = [&asked](std::size_t index) { asked.push_back(index); };
    TrayIcon tray(std::move(handlers), ",", nullptr, [] { return false; });
    EXPECT_FALSE(tray.roomMenu()->menuAction()->isVisible());
    EXPECT_FALSE(tray.roomsAction()->isVisible());
    // The second argument is the index of the current room, here B, whose action is then the
    // checked one.
    tray.setRoomChoice({QStringLiteral("A"), QStringLiteral("B")}, 1);
    EXPECT_TRUE(tray.roomMenu()->menuAction()->isVisible());
    EXPECT_TRUE(tray.roomsAction()->isVisible());
    ASSERT_EQ(tray.roomMenu()->actions().size(), 2);
    EXPECT_TRUE(tray.roomMenu()->actions()[1]->isChecked());
    tray.roomMenu()->actions()[0]->trigger();
    // The braces make a vector of one element, index 0. The handler therefore ran once, for the
    // triggered action, and not when setRoomChoice checked B.
    EXPECT_EQ(asked, std::vector<std::size_t>{0});
    // Going back to a single name must hide the menu again, not just leave it with one entry.
    tray.setRoomChoice({QStringLiteral("A")}, 0);
    EXPECT_FALSE(tray.roomMenu()->menuAction()->isVisible());
}

}  // namespace
}  // namespace kalorvis
