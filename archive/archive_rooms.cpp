// Rooms: binding a settings room to an archive room, renaming, giving one
// room's records to another; downloads kept aside and given their room.
#include <ctime>

#include "archive/archive.h"
#include "archive/archive_impl.h"
#include "archive/archive_merge.h"
#include "archive/archive_messages.h"
#include "archive/archive_schema.h"

namespace kalorvis {
namespace {

std::optional<RoomId> roomNamed(const ArchiveFile& archive, const std::string& name) {
    auto query = archive.statement("SELECT id FROM rooms WHERE name=?1");
    query.bind(1, name);
    if (!query.step()) return std::nullopt;
    return query.integer(0);
}

void setRoomName(const ArchiveFile& archive, RoomId room, const std::string& name) {
    if (const auto other = roomNamed(archive, name); other && *other != room)
        throw ArchiveError(roomNameTakenText(archive.path, name));
    auto update = archive.statement("UPDATE rooms SET name=?2 WHERE id=?1");
    update.bind(1, room).bind(2, name);
    update.step();
}

std::string roomName(const ArchiveFile& archive, RoomId room) {
    auto query = archive.statement("SELECT name FROM rooms WHERE id=?1");
    query.bind(1, room);
    return query.step() ? query.text(0) : std::string();
}

// One row of readings: a value of a minute and the sources that brought it.
struct ReadingRow {
    WallMinute minute = 0;
    std::int64_t tenths = 0;
    std::int64_t firstSource = 0;
    std::int64_t lastSource = 0;
};

// Moves the readings of from into to, inside the caller's transaction: a
// minute to lacks is added, a minute whose shown value is the same in both
// is the same sample, another value is a conflict kept beside the others;
// the same value of a minute becomes one row with both rooms' sources.
MergeCounts moveReadings(const ArchiveFile& archive, RoomId from, RoomId to,
                         std::optional<WallMinute>& first, std::optional<WallMinute>& last) {
    std::vector<ReadingRow> rows;
    {
        auto query = archive.statement(
            "SELECT minute, tenths, first_source, last_source FROM readings WHERE room_id=?1 "
            "ORDER BY minute, last_source");
        query.bind(1, from);
        while (query.step()) {
            rows.push_back(
                {query.integer(0), query.integer(1), query.integer(2), query.integer(3)});
        }
    }
    auto values = archive.statement(
        "SELECT tenths, last_source FROM readings WHERE room_id=?1 AND minute=?2");
    auto join = archive.statement(
        "UPDATE readings SET first_source=min(first_source, ?4), last_source=max(last_source, ?5) "
        "WHERE room_id=?1 AND minute=?2 AND tenths=?3");
    auto insert = archive.statement(
        "INSERT INTO readings(room_id, minute, tenths, first_source, last_source) "
        "VALUES(?1, ?2, ?3, ?4, ?5)");
    MergeCounts counts;
    for (std::size_t begin = 0; begin < rows.size();) {
        std::size_t end = begin;
        while (end < rows.size() && rows[end].minute == rows[begin].minute) ++end;
        const WallMinute minute = rows[begin].minute;
        if (!first) first = minute;
        last = minute;
        std::vector<std::int64_t> known;
        std::int64_t shown = 0;
        std::int64_t shownSource = 0;
        values.reset();
        values.bind(1, to).bind(2, minute);
        while (values.step()) {
            known.push_back(values.integer(0));
            if (values.integer(1) >= shownSource) {
                shownSource = values.integer(1);
                shown = values.integer(0);
            }
        }
        if (known.empty()) {
            ++counts.added;
        } else if (shown == rows[end - 1].tenths) {
            ++counts.same;
        } else {
            ++counts.conflicting;
        }
        for (std::size_t i = begin; i < end; ++i) {
            const ReadingRow& row = rows[i];
            const bool there = std::find(known.begin(), known.end(), row.tenths) != known.end();
            auto& write = there ? join : insert;
            write.reset();
            write.bind(1, to)
                .bind(2, minute)
                .bind(3, row.tenths)
                .bind(4, row.firstSource)
                .bind(5, row.lastSource);
            write.step();
        }
        begin = end;
    }
    auto moved = archive.statement("DELETE FROM readings WHERE room_id=?1");
    moved.bind(1, from);
    moved.step();
    return counts;
}

}  // namespace

const std::string& Archive::migrationNote() const {
    return impl_->migrationNote;
}

std::optional<RoomId> Archive::roomFor(const std::string& name, bool firstRoom) {
    auto find = [&]() -> std::optional<RoomId> {
        if (const auto named = roomNamed(*impl_, name)) return named;
        if (firstRoom) {
            if (const auto unnamed = roomNamed(*impl_, "")) return unnamed;
        }
        return std::nullopt;
    };
    const auto found = find();
    if (impl_->readOnly) return found;
    if (found && (roomName(*impl_, *found) == name || name.empty())) return found;
    // Looked up again inside the transaction: another program may have made
    // or named the room meanwhile.
    return impl_->write([&]() -> std::optional<RoomId> {
        if (const auto again = find()) {
            if (!name.empty() && roomName(*impl_, *again) != name)
                setRoomName(*impl_, *again, name);
            return again;
        }
        auto insert = impl_->statement("INSERT INTO rooms(name) VALUES(?1)");
        insert.bind(1, name);
        insert.step();
        return RoomId{sqlite3_last_insert_rowid(impl_->db)};
    });
}

std::vector<RoomRecord> Archive::rooms() const {
    std::vector<RoomRecord> result;
    {
        auto query = impl_->statement("SELECT id, name FROM rooms ORDER BY id");
        while (query.step()) {
            RoomRecord room;
            room.id = query.integer(0);
            room.name = query.text(1);
            result.push_back(std::move(room));
        }
    }
    // The minutes a room has are what its sources added, less those a room
    // given to it had as well (Archive::check holds it so): counted from the
    // sources, not the readings, so the list stays quick for ten years.
    auto count = impl_->statement(
        "SELECT coalesce(sum(CASE WHEN kind=2 THEN -(same + conflicting) ELSE added END), 0) "
        "FROM sources WHERE room_id=?1");
    auto newest = impl_->statement("SELECT max(minute) FROM readings WHERE room_id=?1");
    for (RoomRecord& room : result) {
        count.reset();
        count.bind(1, room.id);
        count.step();
        room.sampleCount = count.integer(0);
        newest.reset();
        newest.bind(1, room.id);
        newest.step();
        room.newestMinute = newest.optionalInteger(0);
    }
    return result;
}

void Archive::renameRoom(RoomId room, const std::string& name) {
    impl_->write([&] {
        requireRoom(*impl_, room);
        setRoomName(*impl_, room, name);
    });
}

// The samples are merged as a source of their own (kind gift, named after
// the room they came from) that brings every minute of from; the sources,
// downloads kept aside, acknowledgements and alarms change room.
MergeCounts Archive::giveRecords(RoomId from, RoomId to) {
    return impl_->write([&] {
        requireRoom(*impl_, from);
        requireRoom(*impl_, to);
        if (from == to) return MergeCounts{};
        auto insert = impl_->statement(
            "INSERT INTO sources(kind, added_at_utc, name, sample_count, room_id, from_room) "
            "VALUES(?1, ?2, ?3, 0, ?4, ?5)");
        insert.bind(1, std::int64_t{kStoredGift})
            .bind(2, std::int64_t(std::time(nullptr)))
            .bind(3, roomName(*impl_, from))
            .bind(4, to)
            .bind(5, from);
        insert.step();
        const std::int64_t gift = sqlite3_last_insert_rowid(impl_->db);

        std::optional<WallMinute> first;
        std::optional<WallMinute> last;
        const MergeCounts counts = moveReadings(*impl_, from, to, first, last);
        auto range = impl_->statement(
            "UPDATE sources SET sample_count=?2, first_minute=?3, last_minute=?4 WHERE id=?1");
        range.bind(1, gift)
            .bind(2, std::int64_t{counts.added + counts.same + counts.conflicting})
            .bind(3, first)
            .bind(4, last);
        range.step();
        storeCounts(*impl_, gift, counts);

        for (const char* sql : {
                 "UPDATE sources SET room_id=?2 WHERE room_id=?1 AND id != ?3",
                 "UPDATE sources SET seems_room=?2 WHERE seems_room=?1",
                 "UPDATE sources SET seems_room=NULL WHERE seems_room=room_id",
                 "UPDATE acknowledgements SET room_id=?2 WHERE room_id=?1",
                 "UPDATE alarms SET room_id=?2 WHERE room_id=?1",
             }) {
            auto move = impl_->statement(sql);
            const std::string_view text(sql);
            if (text.find("?1") != std::string_view::npos) move.bind(1, from);
            if (text.find("?2") != std::string_view::npos) move.bind(2, to);
            if (text.find("?3") != std::string_view::npos) move.bind(3, gift);
            move.step();
        }
        return counts;
    });
}

std::vector<HeldDownload> Archive::heldDownloads() const {
    auto query = impl_->statement(
        "SELECT id, room_id, added_at_utc, name, sample_count, first_minute, last_minute, "
        "seems_room FROM sources WHERE held=1 ORDER BY id");
    std::vector<HeldDownload> result;
    while (query.step()) {
        HeldDownload held;
        held.sourceId = query.integer(0);
        held.room = query.integer(1);
        held.takenAtUtc = query.integer(2);
        held.port = query.text(3);
        held.sampleCount = int(query.integer(4));
        held.first = query.optionalInteger(5);
        held.last = query.optionalInteger(6);
        held.seemsToBelongTo = query.optionalInteger(7);
        result.push_back(std::move(held));
    }
    return result;
}

// The download gets the next id as it is merged: ids order the merges, so
// its values become the latest, and a window following the archive sees the
// minutes it brought (Archive::sourcesSince).
MergeCounts Archive::assignHeldDownload(std::int64_t sourceId, RoomId room) {
    return impl_->write([&] {
        {
            auto held = impl_->statement("SELECT 1 FROM sources WHERE id=?1 AND held=1");
            held.bind(1, sourceId);
            if (!held.step()) throw ArchiveError(noHeldDownloadText(impl_->path, sourceId));
        }
        requireRoom(*impl_, room);
        const std::int64_t id = impl_->scalar("SELECT max(id) FROM sources") + 1;
        for (const char* sql : {
                 "UPDATE sources SET id=?2, room_id=?3, held=0, seems_room=NULL WHERE id=?1",
                 "UPDATE raw_transfers SET source_id=?2 WHERE source_id=?1",
             }) {
            auto move = impl_->statement(sql);
            move.bind(1, sourceId).bind(2, id);
            if (std::string_view(sql).find("?3") != std::string_view::npos) move.bind(3, room);
            move.step();
        }
        std::vector<ArchivedSample> samples;
        {
            auto query = impl_->statement(
                "SELECT minute, tenths FROM held_samples WHERE source_id=?1 ORDER BY minute");
            query.bind(1, sourceId);
            while (query.step()) {
                samples.push_back({query.integer(0), std::int32_t(query.integer(1))});
            }
        }
        auto merged = impl_->statement("DELETE FROM held_samples WHERE source_id=?1");
        merged.bind(1, sourceId);
        merged.step();
        const MergeCounts counts = mergeReadings(*impl_, room, id, samples);
        storeCounts(*impl_, id, counts);
        return counts;
    });
}

}  // namespace kalorvis
