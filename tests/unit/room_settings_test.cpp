// The rooms in the settings file: today's file is a site of one room, the
// further rooms' groups are read and written back with every other line
// kept, and a room that cannot be kept is told in one sentence while the
// other rooms work.

#include <gtest/gtest.h>

#include <fstream>

#include "platform/user_error.h"
#include "tests/support/temp_folder.h"
#include "watch/program_settings.h"
#include "watch/room_rules.h"

namespace kalorvis {
namespace {

using testing_support::bytesOf;
using testing_support::TempFolder;

// The stream is a temporary, so it is flushed and closed when the statement ends and a
// loadSettings call right after sees the whole file. Opening it this way truncates, so each call
// replaces what an earlier row or save left behind. Binary mode keeps every "\n" as it is, which
// the byte-for-byte comparisons rely on.
void writeFile(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// A file as the program of one recorder wrote it, with the port picker's
// key and a person's comments.
const std::string kOneRecorderFile =
    "; ustawienia apteki\n"
    "[General]\n"
    "port=/dev/serial/by-id/usb-FTDI_A50285BI-if00-port0\n"
    "\n"
    "[archive]\n"
    "download_every_hours=6\n"
    "\n"
    "[limits]\n"
    "lower=2\n"
    "upper=8\n"
    "delay_minutes=20\n"
    "hysteresis=0.5\n"
    "\n"
    "[site]\n"
    "name=Apteka \"Pod Lwem\"\n"
    "room=Lodówka na leki\n"
    "\n"
    "[alarm]\n"
    "command=notify-send \"$KALORVIS_ROOM\"\n"
    "silent_minutes=15\n"
    "\n"
    "[backup]\n"
    "folder=\n"
    "keep=7\n";

// The first room has no group of its own: its port comes from [General], its name from the room
// key of [site], its limits from [limits]. Temperatures are held in tenths of a degree, so lower=2
// is read as 20 and upper=8 as 80.
TEST(RoomSettings, TodaysFileIsOneRoomWithItsPortLimitsAndNames) {
    TempFolder folder("kalorvis-rooms");
    const std::string path = folder.path("kalorvis.conf");
    writeFile(path, kOneRecorderFile);
    const LoadedSettings loaded = loadSettings(path);
    EXPECT_TRUE(loaded.problems.empty());
    const ProgramSettings& s = loaded.settings;
    ASSERT_EQ(s.rooms.size(), 1u);
    const RoomSettings& room = s.firstRoom();
    EXPECT_EQ(room.name, "Lodówka na leki");
    EXPECT_EQ(room.port, "/dev/serial/by-id/usb-FTDI_A50285BI-if00-port0");
    EXPECT_EQ(room.limits.lowerTenths, 20);
    EXPECT_EQ(room.limits.upperTenths, 80);
    EXPECT_EQ(room.limits.delayMinutes, 20);
    EXPECT_EQ(room.silentMinutes, 15);
    EXPECT_EQ(room.downloadEveryHours, 6);
    // The command of [alarm] belongs to the whole site and is not copied into the room. The room's
    // own command stays empty, and commandFor falls back to the site's.
    EXPECT_EQ(room.alarmCommand, "");
    EXPECT_EQ(s.siteName, "Apteka \"Pod Lwem\"");
    EXPECT_EQ(s.commandFor(room), "notify-send \"$KALORVIS_ROOM\"");

    // Saved unchanged, the file stays byte for byte; a one-room site writes
    // no room group.
    saveSettings(path, s);
    // Comments, blank lines, the empty folder= and the order of the keys must all survive, since
    // the whole text is compared and not only the values read from it.
    EXPECT_EQ(bytesOf(path), kOneRecorderFile);
}

// The groups stand in the file as 7, 3 and x, so a reader that kept file order would put the
// freezer at rooms[1]. Sorted by number, the cold room is rooms[1] and the freezer rooms[2], with
// the first room before both.
TEST(RoomSettings, FurtherRoomsAreReadInTheOrderOfTheirNumbers) {
    TempFolder folder("kalorvis-rooms");
    const std::string path = folder.path("kalorvis.conf");
    writeFile(path, kOneRecorderFile +
                        "\n[room 7]\nname=Mroźnia\nport=/dev/ttyUSB2\nupper=-18\n"
                        "\n[room 3]\n; the shop's cold room\nname=Chłodnia\nport=/dev/ttyUSB1\n"
                        "lower=0\nupper=4\ndelay_minutes=30\nhysteresis=0.3\nsilent_minutes=10\n"
                        "download_every_hours=0\ncommand=logger \"chłodnia\"\nforeign=kept\n"
                        "\n[room x]\nname=not a room\n");
    const LoadedSettings loaded = loadSettings(path);
    // A group that is no room's is left alone, and said.
    ASSERT_EQ(loaded.problems.size(), 1u);
    // The one problem is the group without a number. The unknown key foreign=kept and the zero
    // download interval in [room 3] are therefore accepted without a word.
    EXPECT_NE(loaded.problems[0].find("[room x]"), std::string::npos) << loaded.problems[0];
    const ProgramSettings& s = loaded.settings;
    ASSERT_EQ(s.rooms.size(), 3u);
    const RoomSettings& cold = s.rooms[1];
    EXPECT_EQ(cold.name, "Chłodnia");
    EXPECT_EQ(cold.port, "/dev/ttyUSB1");
    // Zero degrees is a real limit here and must not be taken for a missing one.
    EXPECT_EQ(cold.limits.lowerTenths, 0);
    EXPECT_EQ(cold.limits.upperTenths, 40);
    EXPECT_EQ(cold.limits.delayMinutes, 30);
    EXPECT_EQ(cold.limits.hysteresisTenths, 3);
    EXPECT_EQ(cold.silentMinutes, 10);
    // Zero is kept as written and not replaced by the 12 hours that a group without this key gets.
    EXPECT_EQ(cold.downloadEveryHours, 0);
    EXPECT_EQ(s.commandFor(cold), "logger \"chłodnia\"");
    const RoomSettings& freezer = s.rooms[2];
    EXPECT_EQ(freezer.name, "Mroźnia");
    EXPECT_EQ(freezer.limits.upperTenths, -180);
    // What a group leaves out is not taken from the first room. That room has a lower limit of 2
    // degrees, 15 silent minutes and a download every 6 hours, while the freezer, which names none
    // of these keys, ends with no lower limit, 5 minutes and 12 hours. The alarm command is the
    // exception, as it does fall back to the site's.
    EXPECT_FALSE(freezer.limits.lowerTenths);
    EXPECT_EQ(freezer.limits.delayMinutes, Limits{}.delayMinutes);
    EXPECT_EQ(freezer.silentMinutes, 5);
    EXPECT_EQ(freezer.downloadEveryHours, 12);
    EXPECT_EQ(s.commandFor(freezer), s.alarmCommand);
}

// One file goes through four saves in a row: unchanged, a room removed, a room added, and back to
// a single room. Each step starts from the file and settings the one before it left, so the order
// of the blocks matters.
TEST(RoomSettings, SavingRenumbersRoomGroupsKeepingCommentsAndOtherKeys) {
    TempFolder folder("kalorvis-rooms");
    const std::string path = folder.path("kalorvis.conf");
    writeFile(path, kOneRecorderFile +
                        "\n[room 3]\n; the shop's cold room\nname=Chłodnia\nport=/dev/ttyUSB1\n"
                        "foreign=kept\n"
                        "\n[room 9]\nname=Mroźnia\nport=/dev/ttyUSB2\n"
                        "\n[other]\nmine=1\n");
    ProgramSettings s = loadSettings(path).settings;
    ASSERT_EQ(s.rooms.size(), 3u);
    // Saved unchanged: the groups are renumbered [room 2], [room 3] in place.
    saveSettings(path, s);
    std::string text = bytesOf(path);
    EXPECT_NE(text.find("[room 2]\n; the shop's cold room\nname=Chłodnia\nport=/dev/ttyUSB1\n"
                        "foreign=kept\n"),
              std::string::npos)
        << text;
    // The number written is the room's place in the list, counted from 1. The cold room at index 1
    // moves from [room 3] to [room 2], and the freezer at index 2 from [room 9] to [room 3], the
    // number the cold room has just given up.
    EXPECT_NE(text.find("[room 3]\nname=Mroźnia\n"), std::string::npos) << text;
    EXPECT_EQ(text.find("[room 9]"), std::string::npos) << text;
    EXPECT_NE(text.find("[other]\nmine=1\n"), std::string::npos) << text;
    // Reading the file back and comparing whole settings also catches a value that was lost or
    // changed but that no text search above looks for.
    EXPECT_EQ(loadSettings(path).settings, s);

    // The cold room removed: the freezer takes its place, no group is left over.
    s.rooms.erase(s.rooms.begin() + 1);
    saveSettings(path, s);
    text = bytesOf(path);
    EXPECT_EQ(text.find("[room 3]"), std::string::npos) << text;
    EXPECT_EQ(loadSettings(path).settings, s);
    EXPECT_EQ(loadSettings(path).settings.rooms[1].name, "Mroźnia");

    // A room added, every key written.
    RoomSettings fridge;
    // A semicolon starts a comment line in this file, so a name holding one shows that it is not
    // cut off there when read back.
    fridge.name = "Lodówka 2; zaplecze";
    fridge.port = "/dev/ttyACM0";
    fridge.limits.lowerTenths = 20;
    fridge.limits.upperTenths = 80;
    // Zero delay and zero hysteresis must come back as zeros, without a problem being reported and
    // without a default taking their place.
    fridge.limits.delayMinutes = 0;
    fridge.limits.hysteresisTenths = 0;
    fridge.silentMinutes = 1440;
    fridge.downloadEveryHours = 48;
    // Quotes, a dollar sign and a redirection have to pass through the file unaltered, because the
    // loaded settings are compared with these.
    fridge.alarmCommand = "echo \"$KALORVIS_EVENT\" >> ~/alarmy.log";
    s.rooms.push_back(fridge);
    saveSettings(path, s);
    const LoadedSettings loaded = loadSettings(path);
    EXPECT_TRUE(loaded.problems.empty());
    EXPECT_EQ(loaded.settings, s) << bytesOf(path);
    // Down to one room: today's file again, without any room group.
    s.rooms.resize(1);
    saveSettings(path, s);
    // The search includes the bracket, so the room= key of [site], which holds the first room's
    // name, does not match it.
    EXPECT_EQ(bytesOf(path).find("[room"), std::string::npos) << bytesOf(path);
    EXPECT_NE(bytesOf(path).find("[other]\nmine=1\n"), std::string::npos);
}

// A room's group goes with the room: found by its name when rooms are moved,
// kept where the room was renamed, and a group left out when read goes on
// saving without passing its keys to another room.
TEST(RoomSettings, EachRoomKeepsItsGroupWhenRoomsMoveOrOneIsLeftOut) {
    TempFolder folder("kalorvis-rooms");
    const std::string path = folder.path("kalorvis.conf");
    writeFile(path, kOneRecorderFile +
                        "\n[room 2]\nport=/dev/ttyUSB1\nforeign=of the nameless\n"
                        "\n[room 3]\n; mroźnia przy rampie\nname=Mroźnia\nport=/dev/ttyUSB2\n"
                        "foreign=of the freezer\n"
                        "\n[room 4]\n; chłodnia\nname=Chłodnia\nport=/dev/ttyUSB3\n");
    ProgramSettings s = loadSettings(path).settings;
    // The rest of the test indexes rooms[1] and rooms[2], so a wrong count has to stop it here.
    ASSERT_EQ(s.rooms.size(), 3u);  // the nameless one left out
    saveSettings(path, s);
    std::string text = bytesOf(path);
    // The freezer takes over number 2, which the nameless group had. Matching groups by number
    // alone would hand it the foreign key of that group, so the left-out group has to go as a
    // whole.
    EXPECT_EQ(text.find("of the nameless"), std::string::npos) << text;
    EXPECT_NE(text.find("[room 2]\n; mroźnia przy rampie\nname=Mroźnia\nport=/dev/ttyUSB2\n"
                        "foreign=of the freezer\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("[room 3]\n; chłodnia\nname=Chłodnia\n"), std::string::npos) << text;
    EXPECT_EQ(loadSettings(path).settings, s);

    // Moved: the cold room first, each with its own comment.
    std::swap(s.rooms[1], s.rooms[2]);
    saveSettings(path, s);
    text = bytesOf(path);
    EXPECT_NE(text.find("[room 2]\n; chłodnia\nname=Chłodnia\n"), std::string::npos) << text;
    EXPECT_NE(text.find("[room 3]\n; mroźnia przy rampie\nname=Mroźnia\n"), std::string::npos)
        << text;
    EXPECT_EQ(loadSettings(path).settings, s);

    // Renamed: the room keeps its group.
    s.rooms[2].name = "Mroźnia 2";
    saveSettings(path, s);
    text = bytesOf(path);
    EXPECT_NE(text.find("[room 3]\n; mroźnia przy rampie\nname=Mroźnia 2\n"), std::string::npos)
        << text;
    EXPECT_EQ(loadSettings(path).settings, s);
}

// Each problem of the rooms is one sentence; the rooms that can work do.
TEST(RoomSettings, ARoomThatCannotBeKeptIsToldAndTheOthersWork) {
    // One broken file and what must be left of it. roomsKept and portsKept run in parallel, and an
    // empty port marks a room that was kept but has no port to use.
    struct Row {
        const char* name;
        std::string groups;                      // after today's file
        std::vector<std::string> roomsKept;      // display names, in order
        std::vector<std::string> portsKept;      // of those rooms
        std::vector<std::string> sentenceHolds;  // each in the one sentence
    };
    const std::string first = "Lodówka na leki";
    const std::string firstPort = "/dev/serial/by-id/usb-FTDI_A50285BI-if00-port0";
    // Two outcomes run through these rows. A room without a usable name or number is left out
    // altogether, while a room with a missing or already taken port stays in the list with an
    // empty port. In a clash the lower number wins: of two groups named Mroźnia, [room 2] stays
    // with /dev/ttyUSB1 and [room 3] is dropped.
    const Row rows[] = {
        {"empty name",
         "[room 2]\nname=\nport=/dev/ttyUSB1\n[room 3]\nname=Mroźnia\nport=/dev/ttyUSB2\n",
         {first, "Mroźnia"},
         {firstPort, "/dev/ttyUSB2"},
         {"[room 2]", "nie ma nazwy", "pominięto"}},
        {"no name key",
         "[room 2]\nport=/dev/ttyUSB1\n",
         {first},
         {firstPort},
         {"[room 2]", "nie ma nazwy"}},
        {"duplicate name",
         "[room 2]\nname=Mroźnia\nport=/dev/ttyUSB1\n[room 3]\nname=Mroźnia\nport=/dev/ttyUSB2\n",
         {first, "Mroźnia"},
         {firstPort, "/dev/ttyUSB1"},
         {"[room 3]", "„Mroźnia”", "pominięto"}},
        {"the first room's name again",
         "[room 2]\nname=Lodówka na leki\nport=/dev/ttyUSB1\n",
         {first},
         {firstPort},
         {"[room 2]", "„Lodówka na leki”"}},
        {"two rooms on one port",
         "[room 2]\nname=Chłodnia\nport=/dev/ttyUSB1\n[room 3]\nname=Mroźnia\nport=/dev/ttyUSB1\n",
         {first, "Chłodnia", "Mroźnia"},
         {firstPort, "/dev/ttyUSB1", ""},
         {"„Chłodnia”", "„Mroźnia”", "/dev/ttyUSB1", "bez portu"}},
        {"the first room's port",
         "[room 2]\nname=Chłodnia\nport=" + firstPort + "\n",
         {first, "Chłodnia"},
         {firstPort, ""},
         {"„Lodówka na leki”", "„Chłodnia”", firstPort}},
        {"no port",
         "[room 2]\nname=Chłodnia\n[room 3]\nname=Mroźnia\nport=/dev/ttyUSB2\n",
         {first, "Chłodnia", "Mroźnia"},
         {firstPort, "", "/dev/ttyUSB2"},
         {"„Chłodnia”", "[room 2]", "nie ma portu"}},
        {"a bad value of a room",
         "[room 2]\nname=Chłodnia\nport=/dev/ttyUSB1\nupper=osiem\nsilent_minutes=0\n",
         {first, "Chłodnia"},
         {firstPort, "/dev/ttyUSB1"},
         {"[room 2] upper", "„osiem”"}},
        {"a room's group without its number",
         "[room chłodnia]\nname=Chłodnia\nport=/dev/ttyUSB1\n[room 3]\nname=Mroźnia\n"
         "port=/dev/ttyUSB2\n",
         {first, "Mroźnia"},
         {firstPort, "/dev/ttyUSB2"},
         {"[room chłodnia]", "numer", "pominięto"}},
        {"the first room's number, which its groups have",
         "[room 1]\nname=Chłodnia\nport=/dev/ttyUSB1\n",
         {first},
         {firstPort},
         {"[room 1]", "od 2"}},
        {"a number with a zero before it",
         "[room 02]\nname=Chłodnia\nport=/dev/ttyUSB1\n",
         {first},
         {firstPort},
         {"[room 02]", "bez zera"}},
    };
    TempFolder folder("kalorvis-rooms");
    const std::string path = folder.path("kalorvis.conf");
    for (const Row& row : rows) {
        writeFile(path, kOneRecorderFile + row.groups);
        const LoadedSettings loaded = loadSettings(path);
        // Fatal on purpose, as problems[0] is read below.
        ASSERT_GE(loaded.problems.size(), 1u) << row.name;
        // The bad values' row has two problems, one per key; the others one.
        EXPECT_EQ(loaded.problems.size(),
                  std::string(row.name) == "a bad value of a room" ? 2u : 1u)
            << row.name;
        // Only the first problem is searched. In the row with two, that is the one about
        // upper=osiem; the other comes from silent_minutes=0, a zero that is refused here although
        // a zero download interval is accepted.
        for (const std::string& part : row.sentenceHolds)
            EXPECT_NE(loaded.problems[0].find(part), std::string::npos)
                << row.name << ": " << loaded.problems[0];
        const auto& rooms = loaded.settings.rooms;
        // The loop indexes the row's lists by the rooms loaded, so unequal lengths must stop the
        // test before it.
        ASSERT_EQ(rooms.size(), row.roomsKept.size()) << row.name;
        for (std::size_t i = 0; i < rooms.size(); ++i) {
            EXPECT_EQ(roomDisplayName(rooms[i], i), row.roomsKept[i]) << row.name;
            EXPECT_EQ(rooms[i].port, row.portsKept[i]) << row.name;
        }
        // What was read can be kept: the rooms left are a site of its own.
        EXPECT_FALSE(roomsRefusal(rooms)) << row.name;
    }
}

// Checks roomsRefusal and saveSettings against each other: a list the first accepts must save and
// read back equal, and a list it refuses must make the second throw the same sentence.
TEST(RoomSettings, RoomsThatCannotBeKeptAreRefusedWithOneSentenceAndNothingIsWritten) {
    // Only the first room may go without a name, since it is then shown as "Pomieszczenie 1". That
    // shown name counts as taken, so a further room may not use it.
    RoomSettings unnamedFirst;
    unnamedFirst.port = "/dev/ttyUSB0";
    auto room = [](const char* name, const char* port) {
        RoomSettings r;
        r.name = name;
        r.port = port;
        return r;
    };
    struct Row {
        const char* name;
        std::vector<RoomSettings> rooms;
        std::vector<std::string> sentenceHolds;  // empty: accepted
    };
    // The checks after the loop pick rows 0, 3 and 5 by index, so a new row belongs at the end or
    // those numbers must change with it. The second row shows that several rooms with an empty
    // port do not count as sharing one.
    const Row rows[] = {
        {"one unnamed room", {unnamedFirst}, {}},
        {"rooms without a port", {unnamedFirst, room("A", ""), room("B", "")}, {}},
        {"a further room without a name",
         {unnamedFirst, room("", "/dev/ttyUSB1")},
         {"Pomieszczenie 2", "nie ma nazwy"}},
        {"two of one name",
         {unnamedFirst, room("A", "/dev/ttyUSB1"), room("A", "/dev/ttyUSB2")},
         {"„A”"}},
        {"the unnamed first room's shown name",
         {unnamedFirst, room("Pomieszczenie 1", "/dev/ttyUSB1")},
         {"„Pomieszczenie 1”"}},
        {"two on one port",
         {unnamedFirst, room("A", "/dev/ttyUSB1"), room("B", "/dev/ttyUSB1")},
         {"„A”", "„B”", "/dev/ttyUSB1"}},
        {"the first room's port",
         {unnamedFirst, room("A", "/dev/ttyUSB0")},
         {"„Pomieszczenie 1”", "„A”", "/dev/ttyUSB0"}},
    };
    TempFolder folder("kalorvis-rooms");
    const std::string path = folder.path("kalorvis.conf");
    for (const Row& row : rows) {
        const auto refusal = roomsRefusal(row.rooms);
        // An empty sentenceHolds stands for an accepted list, so the presence of a refusal must be
        // its exact opposite.
        EXPECT_EQ(refusal.has_value(), !row.sentenceHolds.empty()) << row.name;
        for (const std::string& part : row.sentenceHolds)
            EXPECT_NE(refusal.value_or("").find(part), std::string::npos)
                << row.name << ": " << refusal.value_or("");
        ProgramSettings settings;
        settings.rooms = row.rooms;
        // Written anew for each row, so that a save from an earlier row cannot leave groups behind
        // and the untouched file can be told by its one line.
        writeFile(path, "; mine\n");
        if (row.sentenceHolds.empty()) {
            saveSettings(path, settings);
            EXPECT_EQ(loadSettings(path).settings, settings) << row.name;
        } else {
            try {
                saveSettings(path, settings);
                // Reached only when nothing was thrown. It records the failure without ending the
                // test, so the remaining rows still run.
                ADD_FAILURE() << row.name << ": saved";
            } catch (const UserError& e) {
                EXPECT_EQ(e.explanation(), *refusal) << row.name;
            }
            // The refusal has to come before the file is opened for writing; a save that failed
            // halfway would already have lost the user's line.
            EXPECT_EQ(bytesOf(path), "; mine\n") << row.name;
        }
    }
    // Only the sharing of a port, for the dialog's port choice.
    EXPECT_FALSE(roomsSharingPort(rows[0].rooms));
    EXPECT_TRUE(roomsSharingPort(rows[5].rooms));
    // This list is refused for its repeated name, but its ports differ, so the narrower check
    // finds nothing.
    EXPECT_FALSE(roomsSharingPort(rows[3].rooms));
}

// The first room has no name and the last was given no port, so that lookups with an empty string
// have something they could wrongly match.
TEST(RoomSettings, RoomsAreFoundByNameAndByPort) {
    std::vector<RoomSettings> rooms(3);
    rooms[0].port = "/dev/ttyUSB0";
    rooms[1].name = "Chłodnia";
    rooms[1].port = "/dev/ttyUSB1";
    rooms[2].name = "Mroźnia";
    EXPECT_EQ(roomNamed(rooms, "Chłodnia"), 1u);
    // The unnamed room is found by the name it is shown under, and only by that one.
    EXPECT_EQ(roomNamed(rooms, "Pomieszczenie 1"), 0u);
    // The comparison is exact: a small first letter is a different name.
    EXPECT_EQ(roomNamed(rooms, "chłodnia"), std::nullopt);
    // An empty name finds nothing, even though rooms[0] has an empty one.
    EXPECT_EQ(roomNamed(rooms, ""), std::nullopt);
    EXPECT_EQ(roomOfPort(rooms, "/dev/ttyUSB1"), 1u);
    EXPECT_EQ(roomOfPort(rooms, "/dev/ttyUSB0"), 0u);
    EXPECT_EQ(roomOfPort(rooms, "/dev/ttyUSB9"), std::nullopt);
    // An empty port means no port is set, so it must not lead to the room that has none.
    EXPECT_EQ(roomOfPort(rooms, ""), std::nullopt);
    // The shown number is the index plus one, which is why the function takes the index next to
    // the room. A room with a name of its own ignores it.
    EXPECT_EQ(roomDisplayName(rooms[0], 0), "Pomieszczenie 1");
    EXPECT_EQ(roomDisplayName(rooms[2], 2), "Mroźnia");
}

}  // namespace
}  // namespace kalorvis
