/*
 * Merges a source's samples into a room's stored readings and measures how well samples fit a
 * room. A minute may hold several values, and the one with the highest last_source is the value it
 * shows; both the merge and the comparison rest on that. mergeReadings writes and counts, while
 * overlapWith only reads, and roomSamplesMatch runs it over the other rooms to find the likeliest
 * owner. The samples must be in time order, since the comparison walks them and the rows side by
 * side.
 */
#include "archive/archive_merge.h"

namespace kalorvis {

MergeCounts mergeReadings(const ArchiveFile& archive, RoomId room, std::int64_t sourceId,
                          std::span<const ArchivedSample> samples) {
    auto values = archive.statement(
        "SELECT tenths, last_source FROM readings WHERE room_id=?1 AND minute=?2");
    // first_source stays as it was: only last_source moves, which makes this value the one the
    // minute shows.
    auto touch = archive.statement(
        "UPDATE readings SET last_source=?4 WHERE room_id=?1 AND minute=?2 AND tenths=?3");
    auto insert = archive.statement(
        "INSERT INTO readings(room_id, minute, tenths, first_source, last_source) "
        "VALUES(?1, ?2, ?3, ?4, ?4)");
    MergeCounts counts;
    for (const ArchivedSample& sample : samples) {
        values.reset();
        values.bind(1, room).bind(2, sample.minute);
        bool minuteKnown = false;
        bool valueKnown = false;
        std::int64_t shown = 0;  // the value added last
        std::int64_t shownSource = 0;
        while (values.step()) {
            minuteKnown = true;
            valueKnown = valueKnown || values.integer(0) == sample.tenths;
            // The query sets no order, so the highest last_source met so far decides which value
            // shows.
            if (values.integer(1) >= shownSource) {
                shownSource = values.integer(1);
                shown = values.integer(0);
            }
        }
        auto& write = valueKnown ? touch : insert;
        write.reset();
        write.bind(1, room)
            .bind(2, sample.minute)
            .bind(3, std::int64_t{sample.tenths})
            .bind(4, sourceId);
        write.step();
        // Example: a minute holds 215 from source 3 and 220 from source 5, so it shows 220. Source
        // 7 bringing 220 counts as the same; bringing 215 it touches the old row, counts as
        // conflicting, and 215 shows from then on.
        if (valueKnown && shown == sample.tenths) {
            ++counts.same;
        } else if (minuteKnown) {
            ++counts.conflicting;
        } else {
            ++counts.added;
        }
    }
    return counts;
}

bool RoomOverlap::disagrees() const {
    // Of 100 shared minutes, 49 agreeing leave 51 that differ, and 102 > 100 holds. With 50
    // agreeing neither this nor matches() is true: an even split decides nothing.
    return overlapping >= kWrongRoomOverlap && 2 * (overlapping - agreeing) > overlapping;
}

bool RoomOverlap::matches() const {
    return overlapping >= kWrongRoomOverlap && 2 * agreeing > overlapping;
}

RoomOverlap overlapWith(const ArchiveFile& archive, RoomId room,
                        std::span<const ArchivedSample> samples) {
    RoomOverlap overlap;
    // front() and back() below need at least one sample.
    if (samples.empty()) return overlap;
    // Within a minute the rows come oldest source first: the last one shows.
    auto query = archive.statement(
        "SELECT minute, tenths FROM readings WHERE room_id=?1 AND minute BETWEEN ?2 AND ?3 "
        "ORDER BY minute, last_source");
    query.bind(1, room).bind(2, samples.front().minute).bind(3, samples.back().minute);
    std::size_t next = 0;
    // Compares one finished minute with the samples. next only moves forward, so the whole
    // comparison is a single pass over both lists.
    auto flush = [&](WallMinute minute, std::int64_t shown) {
        while (next < samples.size() && samples[next].minute < minute) ++next;
        if (next < samples.size() && samples[next].minute == minute) {
            ++overlap.overlapping;
            if (samples[next].tenths == shown) ++overlap.agreeing;
        }
    };
    bool any = false;
    WallMinute minute = 0;
    std::int64_t shown = 0;
    while (query.step()) {
        // A change of minute means the previous one has had its last row, so its shown value is
        // final.
        if (any && query.integer(0) != minute) flush(minute, shown);
        any = true;
        minute = query.integer(0);
        shown = query.integer(1);
    }
    // No later row follows the last minute to trigger its comparison, so it is done here.
    if (any) flush(minute, shown);
    return overlap;
}

std::optional<RoomId> roomSamplesMatch(const ArchiveFile& archive, RoomId room,
                                       std::span<const ArchivedSample> samples) {
    std::vector<RoomId> others;
    auto rooms = archive.statement("SELECT id FROM rooms WHERE id != ?1 ORDER BY id");
    rooms.bind(1, room);
    while (rooms.step()) others.push_back(rooms.integer(0));
    std::optional<RoomId> best;
    int bestAgreeing = 0;
    for (const RoomId other : others) {
        const RoomOverlap overlap = overlapWith(archive, other, samples);
        // The strict > keeps the earlier room on a tie, which is the one with the lower id.
        if (overlap.matches() && overlap.agreeing > bestAgreeing) {
            best = other;
            bestAgreeing = overlap.agreeing;
        }
    }
    return best;
}

}  // namespace kalorvis
