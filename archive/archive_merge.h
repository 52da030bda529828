#pragma once

#include <cstdint>
#include <span>

#include "archive/archive_impl.h"

namespace kalorvis {

// Merges one source's samples (in time order, no minute twice) into the
// room's readings, inside the caller's transaction: a new minute is added;
// the value the minute shows is the same sample (and becomes the latest);
// another value is a conflict kept beside the others. A value the minute had
// before but no longer shows counts as a conflict too: it becomes the shown
// value again without a new row, so conflicts are at least the rows beyond
// each minute's first (Archive::check).
MergeCounts mergeReadings(const ArchiveFile& archive, RoomId room, std::int64_t sourceId,
                          std::span<const ArchivedSample> samples);

// Throws the Polish ArchiveError when the archive has no such room.
void requireRoom(const ArchiveFile& archive, RoomId room);
// Stores what merging a source did in its row.
void storeCounts(const ArchiveFile& archive, std::int64_t sourceId, const MergeCounts& counts);

// How samples compare with the minutes a room shows: on how many minutes
// both have a value, and on how many of those the values are the same.
struct RoomOverlap {
    int overlapping = 0;
    int agreeing = 0;
    // At least kWrongRoomOverlap minutes and more than half of them another value.
    bool disagrees() const;
    // At least kWrongRoomOverlap minutes and more than half of them the same.
    bool matches() const;
};
RoomOverlap overlapWith(const ArchiveFile& archive, RoomId room,
                        std::span<const ArchivedSample> samples);

// The room other than room whose minutes samples match best, if any does.
std::optional<RoomId> roomSamplesMatch(const ArchiveFile& archive, RoomId room,
                                       std::span<const ArchivedSample> samples);

}  // namespace kalorvis
