// kalorvis-archive on a site of several rooms: the rooms listed and managed
// in the settings file as the dialog keeps them, --room chosen beside
// --archive, and a command that needs a room and has none named told which
// rooms there are.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/clock.h"
#include "platform/process_probe.h"
#include "tests/cli/cli_fixture.h"
#include "tests/support/archive_fixtures.h"
#include "watch/program_settings.h"
#include "watch/room_watcher_texts.h"

namespace kalorvis {
namespace {

using testing_support::bytesOf;
using testing_support::CliHome;
using testing_support::CliRun;
using testing_support::downloadedOn;
using testing_support::runCli;
using testing_support::transferFrom;

const std::string kTryHelp = "Polecenie „kalorvis-archive --help” opisuje sposób użycia.\n";

// Today's settings file of one recorder, as a person may have edited it.
const std::string kOneRoomFile =
    "; lodówka w aptece\n"
    "[General]\n"
    "port=/dev/ttyUSB0\n"
    "\n"
    "[site]\n"
    "name=Apteka\n"
    "room=Lodówka\n"
    "\n"
    "[limits]\n"
    "upper=8\n";

class CliRooms : public ::testing::Test {
  protected:
    void SetUp() override {
        std::filesystem::create_directories(home_.path("config/kalorvis"));
        writeSettings(kOneRoomFile);
        Archive a(archive_);
        a.addDownload(transferFrom(3, 9, 9, 40, {215, 216, 217}), {},
                      downloadedOn(2026, 3, 10, 1773100000));
    }
    void writeSettings(const std::string& text) const {
        std::ofstream(home_.settingsFile(), std::ios::trunc) << text;
    }
    std::string settingsText() const { return bytesOf(home_.settingsFile()); }
    CliRun cli(std::vector<std::string> args) const {
        args.insert(args.begin(), {"--archive", archive_});
        return runCli(args);
    }

    CliHome home_;
    std::string archive_ = home_.path("archive.sqlite3");
};

TEST_F(CliRooms, TodaysFileIsOneRoomAndCommandsNeedNoRoom) {
    const CliRun rooms = cli({"rooms"});
    EXPECT_EQ(rooms.code, 0) << rooms.err;
    EXPECT_EQ(rooms.out, "Lodówka\t/dev/ttyUSB0\t3\n");
    EXPECT_EQ(rooms.err, "");
    EXPECT_EQ(cli({"stats"}).code, 0);
    // --room naming the one room is the same.
    EXPECT_EQ(cli({"--room", "Lodówka", "export"}).out, cli({"export"}).out);
    EXPECT_EQ(cli({"export", "--room=Lodówka"}).out, cli({"export"}).out);
    // Listing reads only: the settings stay byte for byte.
    EXPECT_EQ(settingsText(), kOneRoomFile);
}

TEST_F(CliRooms, WithoutAnArchiveEveryRoomHasNoSamplesAndNoArchiveIsMade) {
    const std::string none = home_.path("none.sqlite3");
    const CliRun run = runCli({"--archive", none, "rooms"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "Lodówka\t/dev/ttyUSB0\t0\n");
    EXPECT_FALSE(std::filesystem::exists(none));
}

TEST_F(CliRooms, AddSetAndRemoveWriteTheSettingsAsTheDialogDoes) {
    CliRun run = cli({"rooms", "add", "Chłodnia", "--port", "/dev/ttyUSB1"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(cli({"rooms", "add", "Mroźnia"}).code, 0);
    EXPECT_EQ(cli({"rooms"}).out,
              "Lodówka\t/dev/ttyUSB0\t3\nChłodnia\t/dev/ttyUSB1\t0\nMroźnia\t\t0\n");
    // What the dialog reads back: the same rooms, the first one untouched.
    LoadedSettings loaded = loadSettings(home_.settingsFile());
    ASSERT_EQ(loaded.settings.rooms.size(), 3u);
    EXPECT_EQ(loaded.settings.rooms[1].name, "Chłodnia");
    EXPECT_EQ(loaded.settings.rooms[1].port, "/dev/ttyUSB1");
    EXPECT_EQ(loaded.settings.firstRoom().limits.upperTenths, 80);
    // The room without a port is told about, and works.
    EXPECT_EQ(loaded.problems.size(), 1u);
    EXPECT_TRUE(settingsText().starts_with(kOneRoomFile)) << settingsText();

    run = cli({"-v", "rooms", "set", "Mroźnia", "--port", "/dev/ttyUSB2"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out, "Pomieszczenie „Mroźnia”: port /dev/ttyUSB2.\n");
    EXPECT_EQ(cli({"rooms", "set", "Lodówka", "--port", "/dev/ttyACM0"}).code, 0);
    EXPECT_EQ(cli({"rooms"}).out,
              "Lodówka\t/dev/ttyACM0\t3\nChłodnia\t/dev/ttyUSB1\t0\nMroźnia\t/dev/ttyUSB2\t0\n");
    EXPECT_EQ(cli({"rooms", "set", "Lodówka", "--port", "/dev/ttyUSB0"}).code, 0);

    run = cli({"-v", "rooms", "remove", "Chłodnia"});
    EXPECT_EQ(run.code, 0) << run.err;
    EXPECT_EQ(run.out,
              "Usunięto pomieszczenie „Chłodnia” z ustawień; jego pomiary zostają w "
              "archiwum.\n");
    EXPECT_EQ(cli({"rooms", "remove", "Mroźnia"}).code, 0);
    // One room again: the file the program of one room writes, byte for byte.
    const std::string oneRoom = home_.path("one-room.conf");
    std::ofstream(oneRoom) << kOneRoomFile;
    saveSettings(oneRoom, loadSettings(oneRoom).settings);
    EXPECT_EQ(settingsText(), bytesOf(oneRoom));
    EXPECT_EQ(Archive(archive_, Archive::Mode::ReadOnly).samples().size(), 3u);
}

TEST_F(CliRooms, RoomsThatCannotBeKeptAreRefusedAndTheFileIsLeftAlone) {
    ASSERT_EQ(cli({"rooms", "add", "Chłodnia", "--port", "/dev/ttyUSB1"}).code, 0);
    const std::string before = settingsText();
    struct Row {
        std::vector<std::string> args;
        int code;
        std::string err;
    };
    const Row rows[] = {
        {{"rooms", "add", "Chłodnia"},
         1,
         "kalorvis-archive: Ustawienia nie zostały zapisane w pliku „" + home_.settingsFile() +
             "”. Dwa pomieszczenia noszą tę samą nazwę „Chłodnia”.\n"},
        {{"rooms", "add", "Mroźnia", "--port", "/dev/ttyUSB1"},
         1,
         "kalorvis-archive: Ustawienia nie zostały zapisane w pliku „" + home_.settingsFile() +
             "”. Pomieszczenia „Chłodnia” i „Mroźnia” mają ten sam port /dev/ttyUSB1; każde "
             "pomieszczenie potrzebuje własnego rejestratora.\n"},
        {{"rooms", "set", "Chłodnia", "--port", "/dev/ttyUSB0"},
         1,
         "kalorvis-archive: Ustawienia nie zostały zapisane w pliku „" + home_.settingsFile() +
             "”. Pomieszczenia „Lodówka” i „Chłodnia” mają ten sam port /dev/ttyUSB0; każde "
             "pomieszczenie potrzebuje własnego rejestratora.\n"},
        {{"rooms", "set", "Spiżarnia", "--port", "/dev/ttyUSB3"},
         1,
         "kalorvis-archive: nie ma pomieszczenia „Spiżarnia”; pomieszczenia: „Lodówka”, "
         "„Chłodnia”\n"},
        {{"rooms", "set", "Chłodnia"},
         2,
         "kalorvis-archive: podaj port: rooms set NAZWA --port PORT\n" + kTryHelp},
        {{"rooms", "add"}, 2, "kalorvis-archive: brak argumentu\n" + kTryHelp},
        {{"rooms", "add", ""}, 2, "kalorvis-archive: pusta nazwa pomieszczenia\n" + kTryHelp},
        {{"rooms", "rename", "Chłodnia"},
         2,
         "kalorvis-archive: nieznane polecenie „rooms rename”\n" + kTryHelp},
        {{"rooms", "--port", "/dev/ttyUSB3"},
         2,
         "kalorvis-archive: opcja „--port” należy do „rooms add” i „rooms set”\n" + kTryHelp},
        {{"--room", "Chłodnia", "rooms"},
         2,
         "kalorvis-archive: polecenie „rooms” nie przyjmuje opcji „--room”\n" + kTryHelp},
    };
    for (const Row& row : rows) {
        const CliRun run = cli(row.args);
        EXPECT_EQ(run.code, row.code) << row.args.back();
        EXPECT_EQ(run.err, row.err) << row.args.back();
        EXPECT_EQ(settingsText(), before) << row.args.back();
    }
    // The last room cannot go: the site keeps one.
    writeSettings(kOneRoomFile);
    const CliRun last = cli({"rooms", "remove", "Lodówka"});
    EXPECT_EQ(last.code, 1);
    EXPECT_EQ(last.err, "kalorvis-archive: nie można usunąć jedynego pomieszczenia „Lodówka”\n");
    EXPECT_EQ(settingsText(), kOneRoomFile);
}

// On a site of several rooms a command about one room needs --room; the
// archive's own commands do not.
TEST_F(CliRooms, SeveralRoomsWithoutRoomNameThemAndExitTwo) {
    ASSERT_EQ(cli({"rooms", "add", "Chłodnia", "--port", "/dev/ttyUSB1"}).code, 0);
    const std::string needsRoom =
        "kalorvis-archive: podaj pomieszczenie opcją „--room NAZWA”; "
        "pomieszczenia: „Lodówka”, „Chłodnia”\n" +
        kTryHelp;
    for (const std::vector<std::string>& args :
         std::vector<std::vector<std::string>>{{"export"},
                                               {"stats"},
                                               {"gaps"},
                                               {"conflicts"},
                                               {"excursions"},
                                               {"import", home_.path("raport.txt")},
                                               {"download"},
                                               {"assign", "1"}}) {
        const CliRun run = cli(args);
        EXPECT_EQ(run.code, 2) << args.front();
        EXPECT_EQ(run.out, "") << args.front();
        EXPECT_EQ(run.err, needsRoom) << args.front();
    }
    EXPECT_EQ(cli({"check"}).code, 0);
    EXPECT_EQ(cli({"held"}).code, 0);
    EXPECT_EQ(cli({"backup", home_.path("kopia.sqlite3")}).code, 0);
    // Naming the first room shows what it showed before.
    const CliRun first = cli({"--room", "Lodówka", "export"});
    EXPECT_EQ(first.code, 0) << first.err;
    EXPECT_EQ(first.out,
              "time,temperature_c\r\n2026-03-09T09:40,21.5\r\n2026-03-09T09:50,"
              "21.6\r\n2026-03-09T10:00,21.7\r\n");
    EXPECT_EQ(cli({"--room", "Lodówka", "excursions"}).code, 0);

    const CliRun unknown = cli({"--room", "Spiżarnia", "stats"});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_EQ(unknown.err,
              "kalorvis-archive: nie ma pomieszczenia „Spiżarnia”; pomieszczenia: "
              "„Lodówka”, „Chłodnia”\n");
    // A room without limits of its own says which room.
    const CliRun noLimits = cli({"--room", "Chłodnia", "excursions"});
    EXPECT_EQ(noLimits.code, 1);
    EXPECT_EQ(noLimits.err,
              "kalorvis-archive: nie ustawiono granic temperatury pomieszczenia "
              "„Chłodnia” (plik " +
                  home_.settingsFile() + ")\n");
}

TEST_F(CliRooms, ADownloadFromAPortOfNoRoomIsRefusedNamingTheRoomsPorts) {
    ASSERT_EQ(cli({"rooms", "add", "Chłodnia", "--port", "/dev/ttyUSB1"}).code, 0);
    ASSERT_EQ(cli({"rooms", "add", "Mroźnia"}).code, 0);
    const CliRun run = cli({"download", "/dev/ttyUSB9"});
    EXPECT_EQ(run.code, 1);
    EXPECT_NE(run.err.find("kalorvis-archive: port /dev/ttyUSB9 nie należy do żadnego "
                           "pomieszczenia; porty pomieszczeń: „Lodówka” /dev/ttyUSB0, "
                           "„Chłodnia” /dev/ttyUSB1, „Mroźnia” bez portu (z opcją --room NAZWA "
                           "dziennik trafi do podanego pomieszczenia)\n"),
              std::string::npos)
        << run.err;
    // A room without a port and no port given.
    const CliRun noPort = cli({"--room", "Mroźnia", "download"});
    EXPECT_EQ(noPort.code, 1);
    EXPECT_NE(noPort.err.find("kalorvis-archive: pomieszczenie „Mroźnia” nie ma portu; podaj "
                              "PORT albo ustaw go poleceniem „rooms set”\n"),
              std::string::npos)
        << noPort.err;
    EXPECT_EQ(Archive(archive_, Archive::Mode::ReadOnly).samples().size(), 3u);
}

// Each room's samples are its own: an import into one room is seen there
// alone, and every room's line counts its own.
TEST_F(CliRooms, EachRoomKeepsItsOwnSamples) {
    ASSERT_EQ(cli({"rooms", "add", "Chłodnia", "--port", "/dev/ttyUSB1"}).code, 0);
    const std::string report = home_.path("chlodnia.txt");
    std::ofstream(report, std::ios::binary) << testing_support::reportFileBytes(
        "9 marzec 2026", testing_support::reportRows(9, 40, {31, 32, 33, 34}));
    const CliRun imported = cli({"-v", "--room", "Chłodnia", "import", report});
    EXPECT_EQ(imported.code, 0) << imported.err;
    EXPECT_EQ(imported.out, report + ": nowe: 4, te same: 0, sprzeczne: 0\n");

    EXPECT_EQ(cli({"rooms"}).out, "Lodówka\t/dev/ttyUSB0\t3\nChłodnia\t/dev/ttyUSB1\t4\n");
    EXPECT_EQ(cli({"--room", "Chłodnia", "export"}).out,
              "time,temperature_c\r\n2026-03-09T09:40,3.1\r\n2026-03-09T09:50,3.2\r\n"
              "2026-03-09T10:00,3.3\r\n2026-03-09T10:10,3.4\r\n");
    // The fridge's minutes are untouched: no conflict, its own values.
    EXPECT_EQ(cli({"--room", "Lodówka", "conflicts"}).out,
              "time,temperature_c,source,name,added_utc\r\n");
    EXPECT_EQ(cli({"--room", "Lodówka", "stats"}).out.substr(0, 10), "samples\t3\n");
    EXPECT_EQ(cli({"--room", "Chłodnia", "stats"}).out.substr(0, 10), "samples\t4\n");
}

// A room removed from the settings keeps its samples: listed after the
// settings' rooms without a port, and still found by --room.
TEST_F(CliRooms, ARemovedRoomsSamplesStayAndCanBeRead) {
    ASSERT_EQ(cli({"rooms", "add", "Chłodnia", "--port", "/dev/ttyUSB1"}).code, 0);
    const std::string report = home_.path("chlodnia.txt");
    std::ofstream(report, std::ios::binary) << testing_support::reportFileBytes(
        "9 marzec 2026", testing_support::reportRows(9, 40, {31, 32}));
    ASSERT_EQ(cli({"--room", "Chłodnia", "import", report}).code, 0);
    ASSERT_EQ(cli({"rooms", "remove", "Chłodnia"}).code, 0);
    EXPECT_EQ(cli({"rooms"}).out, "Lodówka\t/dev/ttyUSB0\t3\nChłodnia\t\t2\n");
    // One room in the settings: no --room needed, and it is the fridge.
    EXPECT_EQ(cli({"stats"}).out.substr(0, 10), "samples\t3\n");
    const CliRun removed = cli({"--room", "Chłodnia", "export"});
    EXPECT_EQ(removed.code, 0) << removed.err;
    EXPECT_EQ(removed.out,
              "time,temperature_c\r\n2026-03-09T09:40,3.1\r\n2026-03-09T09:50,3.2\r\n");
    // Added again, the room finds its samples.
    ASSERT_EQ(cli({"rooms", "add", "Chłodnia"}).code, 0);
    EXPECT_EQ(cli({"rooms"}).out, "Lodówka\t/dev/ttyUSB0\t3\nChłodnia\t\t2\n");
}

// The first room goes: its samples keep their own room, the next room does
// not take them over, even where the first room had no name.
TEST_F(CliRooms, RemovingTheFirstRoomLeavesItsSamplesApart) {
    writeSettings("[General]\nport=/dev/ttyUSB0\n");  // unnamed, as before rooms
    ASSERT_EQ(cli({"rooms", "add", "Chłodnia", "--port", "/dev/ttyUSB1"}).code, 0);
    EXPECT_EQ(cli({"rooms"}).out, "Pomieszczenie 1\t/dev/ttyUSB0\t3\nChłodnia\t/dev/ttyUSB1\t0\n");
    const CliRun run = cli({"rooms", "remove", "Pomieszczenie 1"});
    EXPECT_EQ(run.code, 0) << run.err;
    // The cold room is the first room now, port and all.
    const LoadedSettings loaded = loadSettings(home_.settingsFile());
    ASSERT_EQ(loaded.settings.rooms.size(), 1u);
    EXPECT_EQ(loaded.settings.firstRoom().name, "Chłodnia");
    EXPECT_EQ(loaded.settings.firstRoom().port, "/dev/ttyUSB1");
    EXPECT_EQ(cli({"rooms"}).out, "Chłodnia\t/dev/ttyUSB1\t0\nPomieszczenie 1\t\t3\n");
    EXPECT_EQ(cli({"--room", "Pomieszczenie 1", "stats"}).out.substr(0, 10), "samples\t3\n");
}

// A download whose samples disagree with the room's is kept aside; held
// lists it with the room it matches and assign gives it to a room.
TEST_F(CliRooms, ADownloadKeptAsideIsListedAndAssigned) {
    ASSERT_EQ(cli({"rooms", "add", "Chłodnia", "--port", "/dev/ttyUSB1"}).code, 0);
    std::vector<std::int16_t> fridge, coldRoom;
    for (int i = 0; i < 12; ++i) {
        fridge.push_back(static_cast<std::int16_t>(50 + i % 3));
        coldRoom.push_back(static_cast<std::int16_t>(200 + i % 4));
    }
    {
        Archive a(archive_);
        // A site of one room has no other recorder to be: the archive knows two.
        ASSERT_TRUE(a.roomFor("Chłodnia", false));
        a.addDownload(transferFrom(3, 10, 8, 0, fridge), {}, downloadedOn(2026, 3, 10));
        // The cold room's recorder on the fridge's port.
        const MergeCounts counts = a.addDownload(transferFrom(3, 10, 8, 0, coldRoom), {},
                                                 downloadedOn(2026, 3, 10, 1'700'000'100));
        ASSERT_TRUE(counts.heldAside);
    }
    const CliRun held = cli({"held"});
    EXPECT_EQ(held.code, 0) << held.err;
    ASSERT_EQ(std::count(held.out.begin(), held.out.end(), '\n'), 1) << held.out;
    const std::string id = held.out.substr(0, held.out.find('\t'));
    EXPECT_TRUE(held.out.starts_with(id + "\tLodówka\t/dev/ttyUSB0\t")) << held.out;
    EXPECT_NE(held.out.find("\t12\t2026-03-10T08:00\t2026-03-10T09:50\t"), std::string::npos)
        << held.out;

    const CliRun assigned = cli({"-v", "--room", "Chłodnia", "assign", id});
    EXPECT_EQ(assigned.code, 0) << assigned.err;
    EXPECT_EQ(assigned.out, "Pobranie nr " + id +
                                " dołączono do pomieszczenia „Chłodnia”: nowe: 12, te same: 0, "
                                "sprzeczne: 0\n");
    EXPECT_EQ(cli({"held"}).out, "");
    EXPECT_EQ(cli({"rooms"}).out, "Lodówka\t/dev/ttyUSB0\t15\nChłodnia\t/dev/ttyUSB1\t12\n");
    const CliRun again = cli({"--room", "Chłodnia", "assign", "x1"});
    EXPECT_EQ(again.code, 2);
}

// A room the settings file cannot keep is told on standard error, once per
// run, and the other rooms work.
TEST_F(CliRooms, ARoomTheFileCannotKeepIsToldAndTheOthersWork) {
    writeSettings(kOneRoomFile +
                  "\n[room 2]\nport=/dev/ttyUSB1\n\n[room 3]\nname=Mroźnia\n"
                  "port=/dev/ttyUSB0\n");
    const CliRun run = cli({"rooms"});
    EXPECT_EQ(run.code, 0);
    EXPECT_EQ(run.out, "Lodówka\t/dev/ttyUSB0\t3\nMroźnia\t\t0\n");
    EXPECT_EQ(run.err,
              "kalorvis-archive: Pomieszczenie z grupy [room 2] pliku ustawień nie ma nazwy "
              "(klucz name); pominięto je.\n"
              "kalorvis-archive: Pomieszczenia „Lodówka” i „Mroźnia” mają ten sam port "
              "/dev/ttyUSB0 w pliku ustawień; pomieszczenie „Mroźnia” zostaje bez portu.\n");
    const CliRun stats = cli({"--room", "Lodówka", "stats"});
    EXPECT_EQ(stats.code, 0);
    EXPECT_TRUE(stats.out.starts_with("samples\t3\n"));
}

TEST(CliRoomOption, IsTheProgramsOwnAndNeedsAName) {
    CliHome home;
    const struct {
        std::vector<std::string> args;
        std::string err;
    } rows[] = {
        {{"--room"}, "kalorvis-archive: opcja „--room” wymaga argumentu\n" + kTryHelp},
        {{"--room", "", "stats"}, "kalorvis-archive: pusta nazwa pomieszczenia\n" + kTryHelp},
        {{"stats", "--room="}, "kalorvis-archive: pusta nazwa pomieszczenia\n" + kTryHelp},
    };
    for (const auto& row : rows) {
        const CliRun run = runCli(row.args);
        EXPECT_EQ(run.code, 2);
        EXPECT_EQ(run.err, row.err);
    }
    const CliRun help = runCli({"--help"});
    EXPECT_NE(help.out.find("--room NAZWA"), std::string::npos);
    EXPECT_NE(help.out.find("  rooms [add|set|remove NAZWA [--port PORT]]"), std::string::npos);
}

TEST_F(CliRooms, ARoomsLatestLiveReadingIsListedWithWhoTookItAndTheServicesSentence) {
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::int64_t now = SystemClock().utcSeconds();
    {
        Archive a(archive_);
        const RoomId freezer = *a.roomFor("Mroźnia", false);
        LatestReading reading;
        reading.readUtc = now;
        reading.tenths = 45;
        const std::int64_t service = a.startWatchPeriod(
            kFirstRoom, now, Watcher{Watcher::Kind::Service, ownProcessId(), 60});
        a.recordLatestReading(service, reading, now);
        reading.tenths.reset();
        reading.failure = std::string(kNoAnswerFailure);
        const std::int64_t window =
            a.startWatchPeriod(freezer, now, Watcher{Watcher::Kind::Window, gone, 30});
        a.recordLatestReading(window, reading, now);
    }
    const CliRun rooms = cli({"rooms"});
    EXPECT_EQ(rooms.code, 0) << rooms.err;
    const std::string pid = std::to_string(ownProcessId());
    EXPECT_EQ(rooms.out.rfind("Lodówka\t/dev/ttyUSB0\t3\t4,5 °C (", 0), 0u) << rooms.out;
    EXPECT_NE(rooms.out.find(")\tusługa nadzoru, proces " + pid + "\t" +
                             serviceWatchesRoomText(ownProcessId()) + "\n"),
              std::string::npos)
        << rooms.out;
    // The freezer, only the archive's: its window's watch is over.
    EXPECT_NE(rooms.out.find("Mroźnia\t\t0\tbrak odczytu: rejestrator nie odpowiada ("),
              std::string::npos)
        << rooms.out;
    EXPECT_NE(rooms.out.find("\tokno programu, proces " + std::to_string(gone) + ", zakończony "),
              std::string::npos)
        << rooms.out;
}

TEST_F(CliRooms, ARoomTheWindowWatchesNowIsListedWithTheWindowsSentence) {
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_EQ(::waitpid(gone, nullptr, 0), gone);
    const std::int64_t now = SystemClock().utcSeconds();
    const std::int64_t since = now - 600;
    const Watcher window{Watcher::Kind::Window, ownProcessId(), 30};
    {
        Archive a(archive_);
        // The fridge: the window watches it now and recorded no reading.
        a.watchAlive(a.startWatchPeriod(kFirstRoom, since, window), now);
        // The cold room: a killed service's reading, and the window's watch since.
        const RoomId cold = *a.roomFor("Chłodnia", false);
        LatestReading reading;
        reading.room = cold;
        reading.readUtc = since - 60;
        reading.tenths = 31;
        const std::int64_t service =
            a.startWatchPeriod(cold, since - 120, Watcher{Watcher::Kind::Service, gone, 60});
        a.recordLatestReading(service, reading, since - 60);
        a.watchAlive(a.startWatchPeriod(cold, since, window), now);
        // No window watches these now: one killed, one ended, one silent past its bound.
        a.startWatchPeriod(*a.roomFor("Mroźnia", false), now,
                           Watcher{Watcher::Kind::Window, gone, 30});
        const RoomId store = *a.roomFor("Magazyn", false);
        a.endWatchPeriod(a.startWatchPeriod(store, since, window), now);
        a.startWatchPeriod(*a.roomFor("Hala", false), now - 3600, window);
    }
    const CliRun rooms = cli({"rooms"});
    EXPECT_EQ(rooms.code, 0) << rooms.err;
    const std::string sentence = windowHoldsRoomText(ownProcessId(), since);
    EXPECT_EQ(sentence.rfind("Port ma okno programu (proces " + std::to_string(ownProcessId()) +
                                 "), które nadzoruje pomieszczenie od ",
                             0),
              0u);
    // Where no reading was recorded its two fields stay empty, so the
    // sentence stands where the service's would.
    EXPECT_NE(rooms.out.find("Lodówka\t/dev/ttyUSB0\t3\t\t\t" + sentence + "\n"), std::string::npos)
        << rooms.out;
    // After the killed service's reading and its end, the window's sentence.
    const std::size_t cold = rooms.out.find("Chłodnia\t\t0\t3,1 °C (");
    ASSERT_NE(cold, std::string::npos) << rooms.out;
    const std::string coldLine = rooms.out.substr(cold, rooms.out.find('\n', cold) - cold);
    EXPECT_NE(coldLine.find(")\tusługa nadzoru, proces " + std::to_string(gone) + ", zakończony "),
              std::string::npos)
        << coldLine;
    EXPECT_TRUE(coldLine.ends_with("\t" + sentence)) << coldLine;
    for (const char* name : {"Mroźnia", "Magazyn", "Hala"})
        EXPECT_NE(rooms.out.find(std::string(name) + "\t\t0\n"), std::string::npos)
            << name << ": " << rooms.out;
    EXPECT_EQ(rooms.out.find(serviceWatchesRoomText(gone)), std::string::npos) << rooms.out;
}

}  // namespace
}  // namespace kalorvis
