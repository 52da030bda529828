// Rooms in one archive: a settings room bound to its archive room, every
// record kept in its own room, a room's records given to another, and a
// download from another room's recorder kept aside until it is assigned.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "archive/analysis.h"
#include "archive/archive.h"
#include "archive/archive_messages.h"
#include "tests/support/archive_fixtures.h"
#include "tests/support/temp_folder.h"

namespace kalorvis {
namespace {

using namespace testing_support;

// A day of a recorder near base tenths: every room its own curve.
std::vector<std::int16_t> curve(int base, int count, int offset = 0) {
    // Values run from base to base + 6 and start again: curve(50, 12) is 50 to 56, then 50 to 54.
    // Bases more than 6 apart have no value in common, so two such curves disagree in every shared
    // minute.
    std::vector<std::int16_t> values;
    for (int i = 0; i < count; ++i)
        values.push_back(static_cast<std::int16_t>(base + (i + offset) % 7));
    return values;
}

// Offers values as a recorder's log of 9 March 2026, one every ten minutes from the full hour.
// Returns what the archive did with them, which can also be keeping them aside.
MergeCounts download(Archive& archive, RoomId room, int hour, std::vector<std::int16_t> values,
                     const std::string& port = "/dev/ttyUSB0",
                     std::int64_t takenAtUtc = 1'773'100'000) {
    const LogTransfer transfer = transferFrom(3, 9, hour, 0, std::move(values));
    DownloadContext context = downloadedOn(2026, 3, 10, takenAtUtc, port);
    context.room = room;
    return archive.addDownload(transfer, rawBytesOf(transfer), context);
}

WallMinute at(const char* iso) {
    // Takes "HH:MM" on the day download uses; text that does not parse would leave nothing to
    // dereference.
    return *parseIsoMinute(std::string("2026-03-09T") + iso);
}

TEST(ArchiveRooms, ASettingsRoomIsBoundByNameAndTheFirstTakesTheUnnamedRoom) {
    TempFolder folder("archive-rooms");
    const std::string path = folder.path("archive.sqlite3");
    {
        Archive archive(path);
        EXPECT_EQ(archive.roomFor("Apteka", true), kFirstRoom);  // the unnamed room, named now
        // Asked again, the name is found and no second room is made.
        EXPECT_EQ(archive.roomFor("Apteka", true), kFirstRoom);
        const auto coldRoom = archive.roomFor("Chłodnia", false);
        ASSERT_TRUE(coldRoom);
        EXPECT_NE(*coldRoom, kFirstRoom);
        // The room just made is found by its name, with the same id.
        EXPECT_EQ(archive.roomFor("Chłodnia", false), coldRoom);
        // A name wins over being first: settings whose order changed.
        EXPECT_EQ(archive.roomFor("Chłodnia", true), coldRoom);
        const auto rooms = archive.rooms();
        ASSERT_EQ(rooms.size(), 2u);
        EXPECT_EQ(rooms[0].name, "Apteka");
        EXPECT_EQ(rooms[1].name, "Chłodnia");
        // The first room of a site without a name leaves the unnamed room so.
        Archive other(folder.path("other.sqlite3"));
        EXPECT_EQ(other.roomFor("", true), kFirstRoom);
        EXPECT_EQ(other.rooms().at(0).name, "");
    }
    // The writing connection is closed by now; this one can find rooms but not create them, so an
    // unknown name gives no room.
    Archive readOnly(path, Archive::Mode::ReadOnly);
    EXPECT_EQ(readOnly.roomFor("Chłodnia", false), readOnly.rooms().at(1).id);
    EXPECT_FALSE(readOnly.roomFor("Mroźnia", false));
    // Being first helps only while a room without a name is there to take, and the first room is
    // called Apteka by now.
    EXPECT_FALSE(readOnly.roomFor("Mroźnia", true)) << "no unnamed room is left";
    EXPECT_EQ(readOnly.rooms().size(), 2u);
}

TEST(ArchiveRooms, EveryRecordStaysInItsRoom) {
    TempFolder folder("archive-rooms");
    Archive archive(folder.path("archive.sqlite3"));
    // A new archive already has this room, so it can be used without roomFor.
    const RoomId fridge = kFirstRoom;
    const RoomId freezer = *archive.roomFor("Mroźnia", false);
    // Both rooms get the same minutes, 9:00 to 10:50, from different ports and with different
    // values; mixing them anywhere would change a count, a value or a conflict below.
    download(archive, fridge, 9, curve(50, 12), "/dev/ttyUSB0", 100);
    download(archive, freezer, 9, curve(-200, 12), "/dev/ttyUSB1", 200);
    // Two minutes after the download's end, 14:00 and 14:10, which makes 14 samples for the
    // freezer and moves its newest minute.
    archive.importReportFile("mroźnia.txt",
                             reportFileBytes("9 marzec 2026", reportRows(14, 0, {-190, -191})), 300,
                             freezer);
    Acknowledgement entry;
    entry.initials = "AB";
    entry.room = freezer;
    archive.addAcknowledgement(entry);
    AlarmRecord alarm;
    alarm.room = freezer;
    // addAlarm returns the id under which the alarm is ended, here at 400 with -150 as its
    // extreme.
    archive.endAlarm(archive.addAlarm(alarm), 400, -150);

    EXPECT_EQ(archive.samples({}, fridge).size(), 12u);
    EXPECT_EQ(archive.samples({}, fridge).front().tenths, 50);
    EXPECT_EQ(archive.samples({}, freezer).size(), 14u);
    EXPECT_EQ(archive.samples({}, freezer).front().tenths, -200);
    EXPECT_TRUE(archive.conflicts({}, fridge).empty()) << "the same minutes, other rooms";
    EXPECT_TRUE(archive.conflicts({}, freezer).empty());
    EXPECT_EQ(archive.newestMinute(fridge), at("10:50"));
    EXPECT_EQ(archive.newestMinute(freezer), at("14:10"));
    EXPECT_EQ(archive.oldestMinute(freezer), at("09:00"));
    EXPECT_EQ(archive.lastReceivedUtc(fridge), 100);
    // The report file came at 300, after the download at 200, so imports count as received too.
    EXPECT_EQ(archive.lastReceivedUtc(freezer), 300);
    ASSERT_EQ(archive.downloads(fridge).size(), 1u);
    EXPECT_EQ(archive.downloads(fridge)[0].port, "/dev/ttyUSB0");
    EXPECT_EQ(archive.downloads(freezer).at(0).port, "/dev/ttyUSB1");
    EXPECT_TRUE(archive.imports(fridge).empty());
    EXPECT_EQ(archive.imports(freezer).size(), 1u);
    EXPECT_TRUE(archive.acknowledgements(fridge).empty());
    EXPECT_EQ(archive.acknowledgements(freezer).at(0).room, freezer);
    EXPECT_TRUE(archive.alarms(fridge).empty());
    EXPECT_EQ(archive.alarms(freezer).at(0).extremeTenths, -150);
    const SourcesSince fridgeSince = archive.sourcesSince(0, fridge);
    EXPECT_EQ(fridgeSince.lastMinute, at("10:50"));
    // Asked from its own newest id on, the room has nothing newer and the id stays, although the
    // other room's sources were added after it.
    EXPECT_EQ(archive.sourcesSince(fridgeSince.newestId, fridge).newestId, fridgeSince.newestId);
    EXPECT_EQ(archive.sourcesSince(0, freezer).lastMinute, at("14:10"));
    const auto rooms = archive.rooms();
    EXPECT_EQ(rooms.at(0).sampleCount, 12);
    EXPECT_EQ(rooms.at(1).sampleCount, 14);
    EXPECT_EQ(rooms.at(1).newestMinute, at("14:10"));
    EXPECT_TRUE(archive.check().ok());
}

TEST(ArchiveRooms, ARecordForARoomThatIsNotThereIsRefused) {
    TempFolder folder("archive-rooms");
    Archive archive(folder.path("archive.sqlite3"));
    // 7 was never given out: the new archive has just its first room.
    EXPECT_THROW(download(archive, 7, 9, curve(50, 3)), ArchiveError);
    AlarmRecord alarm;
    alarm.room = 7;
    EXPECT_THROW(archive.addAlarm(alarm), ArchiveError);
    EXPECT_THROW(archive.renameRoom(7, "x"), ArchiveError);
    // Asked without a room, so a sample left behind under any room would show; the refused
    // download leaves no trace.
    EXPECT_TRUE(archive.samples().empty());
    EXPECT_TRUE(archive.downloads().empty());
}

TEST(ArchiveRooms, ARoomIsRenamedUnlessAnotherHasTheName) {
    TempFolder folder("archive-rooms");
    Archive archive(folder.path("archive.sqlite3"));
    const RoomId second = *archive.roomFor("Chłodnia", false);
    archive.renameRoom(kFirstRoom, "Apteka");
    // Caught by hand rather than with EXPECT_THROW, because the message has to name the room that
    // is in the way.
    try {
        archive.renameRoom(second, "Apteka");
        FAIL() << "two rooms of one name";
    } catch (const ArchiveError& error) {
        EXPECT_NE(std::string(error.what()).find("Apteka"), std::string::npos) << error.what();
    }
    // The refused rename leaves the room usable: a free name is still accepted.
    archive.renameRoom(second, "Chłodnia 2");
    EXPECT_EQ(archive.rooms().at(0).name, "Apteka");
    EXPECT_EQ(archive.rooms().at(1).name, "Chłodnia 2");
}

TEST(ArchiveRooms, GivenRecordsMergeIntoTheOtherRoomAndNothingIsLost) {
    TempFolder folder("archive-rooms");
    Archive archive(folder.path("archive.sqlite3"));
    const RoomId old = *archive.roomFor("Stara chłodnia", false);
    const RoomId kept = *archive.roomFor("Chłodnia", false);
    // kept: 9:00..9:50 = 30..35; old: 9:30..10:20 with 9:30 the same, 9:40
    // and 9:50 other values, then three new minutes.
    download(archive, kept, 9, {30, 31, 32, 33, 34, 35}, "/dev/ttyUSB0", 100);
    // Built here because the download helper starts on the full hour, and this one has to begin at
    // 9:30, halfway into the other room's minutes.
    const LogTransfer transfer = transferFrom(3, 9, 9, 30, {33, 90, 91, 92, 93, 94});
    DownloadContext context = downloadedOn(2026, 3, 10, 200, "/dev/ttyUSB1");
    context.room = old;
    archive.addDownload(transfer, rawBytesOf(transfer), context);
    Acknowledgement entry;
    entry.initials = "KW";
    entry.room = old;
    archive.addAcknowledgement(entry);
    AlarmRecord alarm;
    alarm.room = old;
    archive.addAlarm(alarm);

    const MergeCounts counts = archive.giveRecords(old, kept);
    // New are 10:00, 10:10 and 10:20; the same is 33 at 9:30; in conflict are 9:40 (34 and 90) and
    // 9:50 (35 and 91). Together they are the six samples given.
    EXPECT_EQ(counts.added, 3);
    EXPECT_EQ(counts.same, 1);
    EXPECT_EQ(counts.conflicting, 2);
    EXPECT_TRUE(archive.samples({}, old).empty());
    EXPECT_TRUE(archive.downloads(old).empty());
    EXPECT_TRUE(archive.acknowledgements(old).empty());
    EXPECT_TRUE(archive.alarms(old).empty());
    const std::vector<ArchivedSample> expected = {
        {at("09:00"), 30}, {at("09:10"), 31}, {at("09:20"), 32},
        {at("09:30"), 33}, {at("09:40"), 90}, {at("09:50"), 91},
        {at("10:00"), 92}, {at("10:10"), 93}, {at("10:20"), 94}};
    EXPECT_EQ(archive.samples({}, kept), expected) << "the later download shows";
    const auto conflicts = archive.conflicts({}, kept);
    ASSERT_EQ(conflicts.size(), 2u);
    // Values of a conflict come oldest first, so 34 from the download at 100 stands before 90 from
    // the one at 200.
    EXPECT_EQ(conflicts[0].values.at(0).tenths, 34);
    EXPECT_EQ(conflicts[0].values.at(1).tenths, 90);
    EXPECT_EQ(archive.downloads(kept).size(), 2u);
    EXPECT_EQ(archive.acknowledgements(kept).size(), 1u);
    EXPECT_EQ(archive.alarms(kept).size(), 1u);
    // Index 1 is the old room: the unnamed first room stands before it and the kept one after it.
    EXPECT_EQ(archive.rooms().at(1).sampleCount, 0);  // the room stays, empty
    // The two downloads were the sources so far; giving records adds a newer one, so whoever asks
    // for sources since the last id notices the move.
    EXPECT_GT(archive.sourcesSince(0, kept).newestId, 2) << "a window sees the change";
    const IntegrityReport report = archive.check();
    EXPECT_TRUE(report.ok()) << (report.ok() ? "" : report.problems.front());
    // Given back, everything is still there.
    archive.giveRecords(kept, old);
    // All records of the kept room move, its own and those it was given, so the other room ends
    // with the merged nine minutes and both conflicts.
    EXPECT_EQ(archive.samples({}, old), expected);
    EXPECT_EQ(archive.conflicts({}, old).size(), 2u);
    EXPECT_TRUE(archive.check().ok());
}

// A site of two rooms with a day each: the fridge near 5 °C on ttyUSB0, the
// freezer near -20 °C on ttyUSB1, 9:00 to 20:50.
struct TwoRooms {
    // Both rooms are made before the downloads and are empty when theirs arrives, so nothing
    // overlaps and nothing is kept aside. The fridge has 50 to 56 and the freezer -200 to -194: no
    // value fits both.
    explicit TwoRooms(const std::string& path) : archive(path) {
        fridge = *archive.roomFor("Lodówka", true);
        freezer = *archive.roomFor("Mroźnia", false);
        download(archive, fridge, 9, curve(50, 72), "/dev/ttyUSB0", 100);
        download(archive, freezer, 9, curve(-200, 72), "/dev/ttyUSB1", 100);
    }
    Archive archive;
    RoomId fridge = 0;
    RoomId freezer = 0;
};

TEST(WrongRoom, ASwappedAdapterIsKeptAsideAndPointsToItsRoom) {
    TempFolder folder("archive-wrong-room");
    TwoRooms site(folder.path("archive.sqlite3"));
    Archive& archive = site.archive;
    // The fridge's recorder on the freezer's port: the same day and more.
    const MergeCounts held = download(archive, site.freezer, 9, curve(50, 90), "/dev/ttyUSB1", 500);
    EXPECT_TRUE(held.heldAside);
    EXPECT_EQ(held.seemsToBelongTo, site.fridge);
    // Kept aside means that no sample was merged, so the three counts stay at zero.
    EXPECT_EQ(held.added + held.same + held.conflicting, 0);
    EXPECT_EQ(archive.samples({}, site.freezer).size(), 72u);
    EXPECT_EQ(archive.samples({}, site.freezer).front().tenths, -200) << "not merged";
    EXPECT_TRUE(archive.conflicts({}, site.freezer).empty());
    // The held download is not listed among the room's downloads, nor does it move the time of the
    // last one received.
    EXPECT_EQ(archive.downloads(site.freezer).size(), 1u);
    EXPECT_EQ(archive.lastReceivedUtc(site.freezer), 100);
    const auto list = archive.heldDownloads();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0].room, site.freezer);
    EXPECT_EQ(list[0].port, "/dev/ttyUSB1");
    EXPECT_EQ(list[0].takenAtUtc, 500);
    EXPECT_EQ(list[0].sampleCount, 90);
    EXPECT_EQ(list[0].first, at("09:00"));
    // 90 samples of ten minutes are 15 hours: from 9:00 the last is at 23:50.
    EXPECT_EQ(list[0].last, *parseIsoMinute("2026-03-09T23:50"));
    EXPECT_EQ(list[0].seemsToBelongTo, site.fridge);
    const IntegrityReport report = archive.check();
    EXPECT_TRUE(report.ok()) << (report.ok() ? "" : report.problems.front());

    // Taken before the assignment, to show that assigning counts as a new source for the fridge
    // even though the download itself is older.
    const std::int64_t newestBefore = archive.sourcesSince(0, site.fridge).newestId;
    const MergeCounts merged = archive.assignHeldDownload(list[0].sourceId, site.fridge);
    // 72 + 18 are the 90 samples held.
    EXPECT_EQ(merged.same, 72);
    EXPECT_EQ(merged.added, 18);
    EXPECT_EQ(merged.conflicting, 0);
    EXPECT_FALSE(merged.heldAside);
    EXPECT_TRUE(archive.heldDownloads().empty());
    EXPECT_EQ(archive.samples({}, site.fridge).size(), 90u);
    EXPECT_EQ(archive.samples({}, site.freezer).size(), 72u);
    ASSERT_EQ(archive.downloads(site.fridge).size(), 2u);
    // Index 0 is the newest download: the assigned one, with its own time of 500, before the
    // fridge's at 100.
    EXPECT_EQ(archive.downloads(site.fridge)[0].takenAtUtc, 500) << "dated as taken";
    EXPECT_EQ(archive.lastReceivedUtc(site.fridge), 500);
    const SourcesSince since = archive.sourcesSince(newestBefore, site.fridge);
    EXPECT_GT(since.newestId, newestBefore);
    EXPECT_EQ(since.lastMinute, *parseIsoMinute("2026-03-09T23:50"));
    EXPECT_TRUE(archive.check().ok());
    // Once assigned, the id no longer names a held download, so it cannot be merged twice.
    EXPECT_THROW(archive.assignHeldDownload(list[0].sourceId, site.fridge), ArchiveError);
}

TEST(WrongRoom, ADownloadMatchingNoRoomIsKeptAsideWithoutARoom) {
    TempFolder folder("archive-wrong-room");
    TwoRooms site(folder.path("archive.sqlite3"));
    const MergeCounts held =
        download(site.archive, site.fridge, 9, curve(300, 20), "/dev/ttyUSB0", 500);
    EXPECT_TRUE(held.heldAside);
    EXPECT_FALSE(held.seemsToBelongTo);
    EXPECT_FALSE(site.archive.heldDownloads().at(0).seemsToBelongTo);
    // The user knows better: merged into the room it was offered to, every
    // overlapping minute a conflict, nothing lost.
    const MergeCounts merged =
        site.archive.assignHeldDownload(site.archive.heldDownloads().at(0).sourceId, site.fridge);
    // Assigning skips the test that kept the download aside, or it would be held again. The old
    // values stay beside the new ones as 20 conflicts.
    EXPECT_EQ(merged.conflicting, 20);
    EXPECT_EQ(site.archive.conflicts({}, site.fridge).size(), 20u);
    EXPECT_TRUE(site.archive.check().ok());
}

TEST(WrongRoom, OnlyMostOfAnHourOrMoreInConflictIsKeptAside) {
    // Downloads of the fridge from 9:00 with some minutes changed.
    const struct {
        const char* name;
        int samples;    // from 9:00
        int changed;    // of them, from the first on
        int startSlot;  // ten-minute slots after the room's last minute (20:50) when > 0
        bool held;
    } cases[] = {
        {"a few minutes in conflict merge as ever", 40, 5, 0, false},
        {"half of an hour is not most", 6, 3, 0, false},
        {"most of an hour", 6, 4, 0, true},
        {"five minutes all in conflict are too few", 5, 5, 0, false},
        {"all in conflict", 72, 72, 0, true},
        {"no overlap at all", 30, 30, 1, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TempFolder folder("archive-wrong-room");
        // A new site for each case, as merged samples would change the overlap of the next one.
        TwoRooms site(folder.path("archive.sqlite3"));
        std::vector<std::int16_t> values = curve(50, c.samples);
        // 120 lies outside the fridge's 50 to 56, so a changed minute is a conflict wherever the
        // fridge has a sample.
        for (int i = 0; i < c.changed; ++i) values[std::size_t(i)] = 120;
        // 21:00 is the first slot after the room's last minute, so there nothing overlaps, however
        // many values differ.
        const int hour = c.startSlot > 0 ? 21 : 9;
        const MergeCounts counts =
            download(site.archive, site.fridge, hour, values, "/dev/ttyUSB0", 500);
        EXPECT_EQ(counts.heldAside, c.held);
        EXPECT_EQ(site.archive.heldDownloads().size(), c.held ? 1u : 0u);
        // Left out without an overlap: the 30 changed values there are new minutes, not conflicts.
        if (!c.held && c.startSlot == 0) {
            EXPECT_EQ(counts.conflicting, c.changed);
            EXPECT_EQ(site.archive.conflicts({}, site.fridge).size(), std::size_t(c.changed));
        }
        EXPECT_TRUE(site.archive.check().ok());
    }
}

TEST(WrongRoom, TheUserIsToldWhichRoomItSeemsToBelongTo) {
    // The text is looked at in parts, the room's name in Polish quotation marks and the word for
    // setting aside, so other wording may change.
    const std::string named = heldAsideText(std::string("Lodówka"));
    EXPECT_NE(named.find("„Lodówka”"), std::string::npos) << named;
    EXPECT_NE(named.find("odłożono"), std::string::npos) << named;
    const std::string none = heldAsideText(std::nullopt);
    EXPECT_NE(none.find("żadnego pomieszczenia"), std::string::npos) << none;
}

TEST(WrongRoom, WithOneRoomEveryDownloadMergesAsEver) {
    TempFolder folder("archive-wrong-room");
    Archive archive(folder.path("archive.sqlite3"));
    download(archive, kFirstRoom, 9, curve(50, 72));
    // All 72 minutes disagree, which would be enough to keep it aside on a site of two rooms; with
    // no other room it could belong to, it is merged as conflicts.
    const MergeCounts counts = download(archive, kFirstRoom, 9, curve(300, 72), "/dev/ttyUSB1");
    EXPECT_FALSE(counts.heldAside);
    EXPECT_EQ(counts.conflicting, 72);
    EXPECT_TRUE(archive.heldDownloads().empty());
}

TEST(WrongRoom, GivingARoomAwayTakesItsDownloadsKeptAsideAlong) {
    TempFolder folder("archive-wrong-room");
    TwoRooms site(folder.path("archive.sqlite3"));
    const RoomId third = *site.archive.roomFor("Magazyn", false);
    // 100 to 106, apart from both other rooms, so the third room's own download points nowhere
    // else.
    download(site.archive, third, 9, curve(100, 30), "/dev/ttyUSB2", 100);
    // The freezer's recorder offered to the third room: it points to the freezer.
    download(site.archive, third, 9, curve(-200, 30), "/dev/ttyUSB2", 300);
    ASSERT_EQ(site.archive.heldDownloads().at(0).seemsToBelongTo, site.freezer);
    // The freezer's records given to the fridge: the download kept aside now
    // points to where they went.
    site.archive.giveRecords(site.freezer, site.fridge);
    EXPECT_EQ(site.archive.heldDownloads().at(0).seemsToBelongTo, site.fridge);
    site.archive.giveRecords(third, site.fridge);
    // The room it was offered to follows the gift as well. Room and hint would now both be the
    // fridge, so the hint is cleared.
    EXPECT_EQ(site.archive.heldDownloads().at(0).room, site.fridge);
    EXPECT_FALSE(site.archive.heldDownloads().at(0).seemsToBelongTo)
        << "it was offered to the room it seems to belong to";
    const IntegrityReport report = site.archive.check();
    EXPECT_TRUE(report.ok()) << (report.ok() ? "" : report.problems.front());
}

TEST(ArchiveRooms, TheCheckFindsRecordsOutOfTheirRoom) {
    // Each case damages a sound archive with one SQL statement and names a part of the message
    // that check has to give. In the statements room 1 is the fridge and room 2 the freezer.
    const struct {
        const char* change;
        const char* problem;
    } cases[] = {
        {"UPDATE readings SET room_id=99 WHERE minute=(SELECT min(minute) FROM readings)",
         "pomieszczenia, którego nie ma"},
        {"UPDATE readings SET room_id=2 WHERE room_id=1 AND minute=(SELECT min(minute) FROM "
         "readings)",
         "w innym pomieszczeniu"},
        {"UPDATE alarms SET room_id=5", "pomieszczenia, którego nie ma"},
        {"UPDATE sources SET held=1 WHERE id=1", "odłożone pobrania"},
        {"INSERT INTO held_samples VALUES(1, 0, 0)", "odłożone pomiary"},
        {"DELETE FROM rooms WHERE id=1", "pierwszego pomieszczenia"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.change);
        TempFolder folder("archive-rooms-check");
        const std::string path = folder.path("archive.sqlite3");
        {
            TwoRooms site(path);
            AlarmRecord alarm;
            // The case that moves alarms needs a row to change; an UPDATE that matches nothing
            // still returns SQLITE_OK.
            site.archive.addAlarm(alarm);
            // Shown to be sound first, so a problem found later comes from the change.
            ASSERT_TRUE(site.archive.check().ok());
        }
        {
            sqlite3* db = nullptr;
            // Plain SQLite goes round the Archive class, which refuses such records. The site is
            // closed before this and the connection closed after it, so the check reads what is in
            // the file.
            ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
            EXPECT_EQ(sqlite3_exec(db, c.change, nullptr, nullptr, nullptr), SQLITE_OK);
            sqlite3_close(db);
        }
        const Archive archive(path, Archive::Mode::ReadOnly);
        const IntegrityReport report = archive.check();
        bool found = false;
        // One change can upset several checks, so the expected text may stand at any place in the
        // list.
        for (const std::string& problem : report.problems)
            found = found || problem.find(c.problem) != std::string::npos;
        EXPECT_TRUE(found) << (report.ok() ? "no problem found" : report.problems.front());
    }
}

}  // namespace
}  // namespace kalorvis
