// "Ustawienia" with several rooms: rooms added, renamed and removed are
// written to the file and read back; two rooms on one port are refused naming
// both; the port picker chooses a room's port; a renamed room's archive room
// is renamed with it, so its records follow; a removed room's records stay in
// the archive; with one room the rooms' list is not shown.

#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

#include "app/watch/settings_dialog.h"
#include "app/watch/settings_store.h"
#include "archive/archive.h"
#include "tests/qt/widgets_test_support.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/temp_folder.h"

namespace kalorvis {
namespace {

using testing_support::bytesOf;
using testing_support::TempFolder;

class SettingsDialogRoomsTest : public ::testing::Test {
  protected:
    template <typename T>
    T* field(SettingsDialog& dialog, const char* name) {
        T* w = dialog.findChild<T*>(QString::fromLatin1(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // The room shown gets a name and a port, typed as a user would.
    void typeRoom(SettingsDialog& dialog, const char* name, const char* port) {
        field<QLineEdit>(dialog, "room")->setText(QString::fromUtf8(name));
        emit field<QLineEdit>(dialog, "room")->textEdited(QString::fromUtf8(name));
        field<QLineEdit>(dialog, "port")->setText(QString::fromUtf8(port));
    }
    TempFolder folder_{"kalorvis-settings-rooms"};
    std::string path_ = folder_.path("kalorvis.conf");
    std::string archivePath_ = folder_.path("archive.sqlite3");
};

TEST_F(SettingsDialogRoomsTest, RoomsAddedRenamedAndRemovedAreWrittenAndReadBack) {
    SettingsStore store(path_);
    {
        SettingsDialog dialog(store);
        dialog.show();
        // One room: no list, no port, no "Usuń"; a second room is one click
        // away, beside the room's name.
        EXPECT_FALSE(field<QListWidget>(dialog, "rooms")->isVisible());
        EXPECT_FALSE(field<QLineEdit>(dialog, "port")->isVisible());
        EXPECT_FALSE(field<QPushButton>(dialog, "removeRoom")->isVisible());
        EXPECT_TRUE(field<QPushButton>(dialog, "addRoom")->isVisible());

        typeRoom(dialog, "Lodówka szczepionek", "/dev/ttyUSB0");
        field<QLineEdit>(dialog, "lower")->setText(QStringLiteral("2"));
        field<QLineEdit>(dialog, "upper")->setText(QStringLiteral("8"));
        dialog.addRoom();
        EXPECT_EQ(dialog.roomCount(), 2);
        EXPECT_EQ(dialog.currentRoom(), 1);
        EXPECT_TRUE(field<QListWidget>(dialog, "rooms")->isVisible());
        EXPECT_TRUE(field<QLineEdit>(dialog, "port")->isVisible());
        EXPECT_FALSE(field<QPushButton>(dialog, "addRoom")->isVisible());
        EXPECT_TRUE(field<QPushButton>(dialog, "addAnotherRoom")->isVisible());
        // The new room starts from the defaults, its name ready to be typed over.
        EXPECT_EQ(field<QLineEdit>(dialog, "upper")->text(), QString());
        EXPECT_EQ(field<QLineEdit>(dialog, "room")->text(), QStringLiteral("Pomieszczenie 2"));
        typeRoom(dialog, "Chłodnia", "/dev/ttyUSB1");
        field<QLineEdit>(dialog, "upper")->setText(QStringLiteral("4"));
        field<QSpinBox>(dialog, "silent")->setValue(15);
        field<QSpinBox>(dialog, "downloadHours")->setValue(6);
        field<QLineEdit>(dialog, "roomCommand")->setText(QStringLiteral("/usr/local/bin/syrena"));
        dialog.addRoom();
        typeRoom(dialog, "Mroźnia", "/dev/ttyUSB2");
        // The list names each room with its port.
        auto* list = field<QListWidget>(dialog, "rooms");
        ASSERT_EQ(list->count(), 3);
        EXPECT_TRUE(list->item(1)->text().contains(QStringLiteral("Chłodnia")));
        EXPECT_TRUE(list->item(1)->text().contains(QStringLiteral("ttyUSB1")));
        EXPECT_TRUE(list->item(2)->text().contains(QStringLiteral("Mroźnia")));
        // Back to the first room: its fields as typed.
        ASSERT_TRUE(dialog.chooseRoom(0));
        EXPECT_EQ(field<QLineEdit>(dialog, "lower")->text(), QStringLiteral("2"));
        EXPECT_EQ(field<QLineEdit>(dialog, "room")->text(), QStringLiteral("Lodówka szczepionek"));
        dialog.accept();
        EXPECT_FALSE(dialog.isVisible());
    }
    const LoadedSettings loaded = loadSettings(path_);
    EXPECT_TRUE(loaded.problems.empty());
    ASSERT_EQ(loaded.settings.rooms.size(), 3U);
    const RoomSettings& fridge = loaded.settings.rooms[0];
    EXPECT_EQ(fridge.name, "Lodówka szczepionek");
    EXPECT_EQ(fridge.port, "/dev/ttyUSB0");
    EXPECT_EQ(fridge.limits.lowerTenths, 20);
    EXPECT_EQ(fridge.limits.upperTenths, 80);
    const RoomSettings& cold = loaded.settings.rooms[1];
    EXPECT_EQ(cold.name, "Chłodnia");
    EXPECT_EQ(cold.port, "/dev/ttyUSB1");
    EXPECT_FALSE(cold.limits.lowerTenths.has_value());
    EXPECT_EQ(cold.limits.upperTenths, 40);
    EXPECT_EQ(cold.silentMinutes, 15);
    EXPECT_EQ(cold.downloadEveryHours, 6);
    EXPECT_EQ(cold.alarmCommand, "/usr/local/bin/syrena");
    EXPECT_EQ(loaded.settings.rooms[2].name, "Mroźnia");
    EXPECT_EQ(store.settings(), loaded.settings);

    // Opened again: renamed, and the middle room removed.
    SettingsDialog again(store);
    again.show();
    ASSERT_EQ(again.roomCount(), 3);
    ASSERT_TRUE(again.chooseRoom(1));
    EXPECT_EQ(field<QLineEdit>(again, "roomCommand")->text(),
              QStringLiteral("/usr/local/bin/syrena"));
    again.removeRoom();
    EXPECT_TRUE(field<QLabel>(again, "removedNote")->isVisible());
    ASSERT_EQ(again.roomCount(), 2);
    ASSERT_TRUE(again.chooseRoom(1));
    EXPECT_EQ(field<QLineEdit>(again, "room")->text(), QStringLiteral("Mroźnia"));
    typeRoom(again, "Mroźnia lodów", "/dev/ttyUSB2");
    again.accept();
    EXPECT_FALSE(again.isVisible());
    const LoadedSettings after = loadSettings(path_);
    ASSERT_EQ(after.settings.rooms.size(), 2U);
    EXPECT_EQ(after.settings.rooms[0], fridge);
    EXPECT_EQ(after.settings.rooms[1].name, "Mroźnia lodów");
    EXPECT_EQ(after.settings.rooms[1].port, "/dev/ttyUSB2");
}

TEST_F(SettingsDialogRoomsTest, TwoRoomsOnOnePortAreRefusedNamingBoth) {
    SettingsStore store(path_);
    SettingsDialog dialog(store);
    dialog.show();
    typeRoom(dialog, "Lodówka", "/dev/ttyUSB0");
    dialog.addRoom();
    typeRoom(dialog, "Chłodnia", "/dev/ttyUSB0");
    dialog.accept();
    auto* error = field<QLabel>(dialog, "error");
    EXPECT_TRUE(error->isVisible());
    EXPECT_TRUE(error->text().contains(QStringLiteral("Lodówka"))) << error->text().toStdString();
    EXPECT_TRUE(error->text().contains(QStringLiteral("Chłodnia"))) << error->text().toStdString();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_FALSE(std::filesystem::exists(path_));

    // A name twice and a room without a name are refused too.
    typeRoom(dialog, "Lodówka", "/dev/ttyUSB1");
    dialog.accept();
    EXPECT_TRUE(error->text().contains(QStringLiteral("„Lodówka”"))) << error->text().toStdString();
    typeRoom(dialog, "", "/dev/ttyUSB1");
    dialog.accept();
    EXPECT_TRUE(error->isVisible());
    EXPECT_FALSE(std::filesystem::exists(path_));
    typeRoom(dialog, "Chłodnia", "/dev/ttyUSB1");
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    EXPECT_EQ(loadSettings(path_).settings.rooms.size(), 2U);
}

TEST_F(SettingsDialogRoomsTest, AWrongValueKeepsTheRoomShownUntilMended) {
    SettingsStore store(path_);
    SettingsDialog dialog(store);
    dialog.show();
    dialog.addRoom();
    field<QLineEdit>(dialog, "upper")->setText(QStringLiteral("ciepło"));
    EXPECT_FALSE(dialog.chooseRoom(0));
    EXPECT_EQ(dialog.currentRoom(), 1);
    EXPECT_TRUE(field<QLabel>(dialog, "error")->text().startsWith(QStringLiteral("Górna granica")));
    // Chosen in the list: the list's mark goes back to the room shown.
    field<QListWidget>(dialog, "rooms")->setCurrentRow(0);
    EXPECT_EQ(field<QListWidget>(dialog, "rooms")->currentRow(), 1);
    field<QLineEdit>(dialog, "upper")->setText(QStringLiteral("8"));
    field<QListWidget>(dialog, "rooms")->setCurrentRow(0);
    EXPECT_EQ(dialog.currentRoom(), 0);
    EXPECT_FALSE(field<QLabel>(dialog, "error")->isVisible());
}

TEST_F(SettingsDialogRoomsTest, ThePortPickerChoosesTheRoomsPort) {
    SettingsStore store(path_);
    SettingsDialog dialog(store);
    std::string offered;
    dialog.setPortChooser([&](const std::string& current) -> std::optional<std::string> {
        offered = current;
        return "/dev/serial/by-id/usb-FTDI_FT232R_A10K3XYZ-if00-port0";
    });
    field<QLineEdit>(dialog, "port")->setText(QStringLiteral("/dev/ttyUSB0"));
    dialog.pickPort();
    EXPECT_EQ(offered, "/dev/ttyUSB0");
    EXPECT_EQ(field<QLineEdit>(dialog, "port")->text(),
              QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_A10K3XYZ-if00-port0"));
    // A cancel leaves the port as it was.
    dialog.setPortChooser([](const std::string&) { return std::optional<std::string>(); });
    dialog.pickPort();
    EXPECT_EQ(field<QLineEdit>(dialog, "port")->text(),
              QStringLiteral("/dev/serial/by-id/usb-FTDI_FT232R_A10K3XYZ-if00-port0"));
}

TEST_F(SettingsDialogRoomsTest, ARenamedRoomsRecordsFollowItAndARemovedRoomsStay) {
    using namespace testing_support;
    RoomId fridge = 0, cold = 0;
    {
        Archive archive(archivePath_);
        fridge = *archive.roomFor("Lodówka", true);
        cold = *archive.roomFor("Chłodnia", false);
        archive.importReportFile("l.txt",
                                 reportFileBytes("1 sierpień 2024", reportRows(0, 0, {40, 41, 42})),
                                 1'730'000'000, fridge);
        archive.importReportFile("c.txt",
                                 reportFileBytes("1 sierpień 2024", reportRows(0, 0, {30, 31})),
                                 1'730'000'000, cold);
    }
    ProgramSettings settings;
    settings.rooms[0].name = "Lodówka";
    RoomSettings second;
    second.name = "Chłodnia";
    second.port = "/dev/ttyUSB1";
    settings.rooms.push_back(second);
    saveSettings(path_, settings);

    Archive archive(archivePath_);
    SettingsStore store(path_);
    SettingsDialog dialog(store);
    dialog.setArchive([&] { return &archive; });
    dialog.show();
    typeRoom(dialog, "Lodówka na szczepionki", "/dev/ttyUSB0");
    ASSERT_TRUE(dialog.chooseRoom(1));
    dialog.removeRoom();
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());

    // The same archive room under the new name, its samples with it; the
    // removed room's records stay where they were.
    EXPECT_EQ(archive.roomFor("Lodówka na szczepionki", true), fridge);
    EXPECT_EQ(archive.samples({}, fridge).size(), 3U);
    EXPECT_EQ(archive.samples({}, cold).size(), 2U);
    const LoadedSettings loaded = loadSettings(path_);
    ASSERT_EQ(loaded.settings.rooms.size(), 1U);
    EXPECT_EQ(loaded.settings.rooms[0].name, "Lodówka na szczepionki");

    // A new name taken by another archive room is refused, nothing changed.
    SettingsDialog taken(store);
    taken.setArchive([&] { return &archive; });
    taken.show();
    const std::string before = bytesOf(path_);
    typeRoom(taken, "Chłodnia", "/dev/ttyUSB0");
    taken.accept();
    EXPECT_TRUE(taken.isVisible());
    EXPECT_TRUE(field<QLabel>(taken, "error")->text().contains(QStringLiteral("„Chłodnia”")));
    EXPECT_EQ(bytesOf(path_), before);
    EXPECT_EQ(archive.roomFor("Lodówka na szczepionki", true), fridge);
}

// A site that never named its first room: the archive keeps that room
// unnamed. Removed, it gets its shown name there, so that the room that is
// first now never takes up its records as its own.
TEST_F(SettingsDialogRoomsTest, ARemovedUnnamedFirstRoomKeepsItsRecordsApart) {
    using namespace testing_support;
    {
        Archive archive(archivePath_);
        archive.importReportFile("l.txt",
                                 reportFileBytes("1 sierpień 2024", reportRows(0, 0, {40, 41, 42})),
                                 1'730'000'000);
    }
    ProgramSettings settings;
    RoomSettings second;
    second.name = "Chłodnia";
    second.port = "/dev/ttyUSB1";
    settings.rooms.push_back(second);
    saveSettings(path_, settings);

    Archive archive(archivePath_);
    SettingsStore store(path_);
    SettingsDialog dialog(store);
    dialog.setArchive([&] { return &archive; });
    dialog.show();
    dialog.removeRoom();
    ASSERT_EQ(dialog.roomCount(), 1);
    // One room left: the rooms' group goes, the note that its records stay
    // does not.
    EXPECT_TRUE(field<QLabel>(dialog, "removedNote")->isVisible());
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());

    ASSERT_EQ(loadSettings(path_).settings.rooms.size(), 1U);
    EXPECT_EQ(loadSettings(path_).settings.rooms[0].name, "Chłodnia");
    const std::optional<RoomId> cold = archive.roomFor("Chłodnia", true);
    ASSERT_TRUE(cold.has_value());
    EXPECT_NE(*cold, kFirstRoom);
    EXPECT_TRUE(archive.samples({}, *cold).empty());
    EXPECT_EQ(archive.samples({}, kFirstRoom).size(), 3U);
    bool named = false;
    for (const RoomRecord& r : archive.rooms())
        named = named || (r.id == kFirstRoom && r.name == "Pomieszczenie 1");
    EXPECT_TRUE(named);
}

// A further room with a command of its own that becomes the first: the file
// keeps no such command for the first room, so saving is refused until it is
// moved or cleared, with the field in sight.
TEST_F(SettingsDialogRoomsTest, AFirstRoomsOwnCommandIsRefusedUntilMovedOrCleared) {
    ProgramSettings settings;
    settings.firstRoom().name = "Lodówka";
    RoomSettings cold;
    cold.name = "Chłodnia";
    cold.alarmCommand = "/usr/local/bin/syrena";
    settings.rooms.push_back(cold);
    saveSettings(path_, settings);
    SettingsStore store(path_);
    SettingsDialog dialog(store);
    dialog.show();
    dialog.removeRoom();
    ASSERT_EQ(dialog.roomCount(), 1);
    auto* command = field<QLineEdit>(dialog, "roomCommand");
    EXPECT_TRUE(command->isVisible());
    const std::string before = bytesOf(path_);
    dialog.accept();
    EXPECT_TRUE(dialog.isVisible());
    EXPECT_TRUE(field<QLabel>(dialog, "error")->text().contains(QStringLiteral("„Chłodnia”")));
    EXPECT_EQ(bytesOf(path_), before);
    field<QLineEdit>(dialog, "command")->setText(command->text());
    command->clear();
    dialog.accept();
    EXPECT_FALSE(dialog.isVisible());
    const LoadedSettings loaded = loadSettings(path_);
    ASSERT_EQ(loaded.settings.rooms.size(), 1U);
    EXPECT_EQ(loaded.settings.rooms[0].name, "Chłodnia");
    EXPECT_EQ(loaded.settings.alarmCommand, "/usr/local/bin/syrena");
}

}  // namespace
}  // namespace kalorvis
