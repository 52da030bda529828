// Rooms: binding a settings room to an archive room, renaming, giving one
// room's records to another; downloads kept aside.
#include "archive/archive.h"
#include "archive/archive_impl.h"
#include "archive/archive_messages.h"

namespace kalorvis {

const std::string& Archive::migrationNote() const {
    return impl_->migrationNote;
}

std::optional<RoomId> Archive::roomFor(const std::string& name, bool firstRoom) {
    (void)name;
    if (firstRoom) return kFirstRoom;
    return std::nullopt;
}

std::vector<RoomRecord> Archive::rooms() const {
    RoomRecord first;
    first.sampleCount = std::int64_t(samples().size());
    first.newestMinute = newestMinute();
    return {first};
}

void Archive::renameRoom(RoomId room, const std::string& name) {
    (void)room;
    (void)name;
}

MergeCounts Archive::giveRecords(RoomId from, RoomId to) {
    (void)from;
    (void)to;
    return {};
}

std::vector<HeldDownload> Archive::heldDownloads() const {
    return {};
}

MergeCounts Archive::assignHeldDownload(std::int64_t sourceId, RoomId room) {
    (void)sourceId;
    (void)room;
    return {};
}

}  // namespace kalorvis
