// Acknowledgements of excursions and live alarms: plain tables beside the
// samples.
#include "archive/archive.h"
#include "archive/archive_impl.h"
#include "archive/archive_merge.h"
#include "archive/archive_messages.h"

namespace kalorvis {

namespace {

// An absent value stays absent instead of turning into 0, which is itself a possible reading in
// tenths.
std::optional<std::int64_t> widened(std::optional<std::int32_t> value) {
    return value ? std::optional<std::int64_t>(*value) : std::nullopt;
}

// The cast does not check the range. Values stored through widened() began as 32-bit, so they come
// back unchanged.
std::optional<std::int32_t> narrowed(std::optional<std::int64_t> value) {
    return value ? std::optional<std::int32_t>(std::int32_t(*value)) : std::nullopt;
}

}  // namespace

void Archive::addAcknowledgement(const Acknowledgement& entry) {
    impl_->write([&] {
        // Checked inside the same write and ahead of the insert, so an exception here leaves
        // before any row is added.
        requireRoom(*impl_, entry.room);
        // entry.id is not among the columns: an id set by the caller is ignored, and
        // acknowledgements() reads back the stored one.
        auto insert = impl_->statement(
            "INSERT INTO acknowledgements(excursion_start, above, initials, comment, action, "
            "written_at_utc, excursion_end, lower_tenths, upper_tenths, room_id) "
            "VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10)");
        insert.bind(1, entry.excursionStart)
            .bind(2, std::int64_t{entry.above})
            .bind(3, entry.initials)
            .bind(4, entry.comment)
            .bind(5, entry.action)
            .bind(6, entry.writtenAtUtc)
            .bind(7, entry.excursionEnd)
            .bind(8, widened(entry.lowerTenths))
            .bind(9, widened(entry.upperTenths))
            .bind(10, entry.room);
        insert.step();
    });
}

// Rows come in ascending id order; a room without acknowledgements gives an empty vector.
std::vector<Acknowledgement> Archive::acknowledgements(RoomId room) const {
    auto query = impl_->statement(
        "SELECT id, excursion_start, above, initials, comment, action, written_at_utc, "
        "excursion_end, lower_tenths, upper_tenths, room_id FROM acknowledgements "
        "WHERE room_id=?1 ORDER BY id");
    query.bind(1, room);
    std::vector<Acknowledgement> result;
    while (query.step()) {
        Acknowledgement entry;
        // Result columns count from 0 in the order of the SELECT list, while bound parameters
        // count from 1. A change to that list must shift these indexes too.
        entry.id = query.integer(0);
        entry.excursionStart = query.integer(1);
        entry.above = query.integer(2) != 0;
        entry.initials = query.text(3);
        entry.comment = query.text(4);
        entry.action = query.text(5);
        entry.writtenAtUtc = query.integer(6);
        entry.excursionEnd = query.optionalInteger(7);
        entry.lowerTenths = narrowed(query.optionalInteger(8));
        entry.upperTenths = narrowed(query.optionalInteger(9));
        entry.room = query.integer(10);
        result.push_back(std::move(entry));
    }
    return result;
}

// Returns the new row's id, which endAlarm() takes to close the alarm later.
std::int64_t Archive::addAlarm(const AlarmRecord& alarm) {
    return impl_->write([&] {
        requireRoom(*impl_, alarm.room);
        auto insert = impl_->statement(
            "INSERT INTO alarms(kind, start_utc, end_utc, extreme_tenths, limit_tenths, room_id) "
            "VALUES(?1, ?2, ?3, ?4, ?5, ?6)");
        insert.bind(1, std::int64_t(alarm.kind))
            .bind(2, alarm.startUtc)
            .bind(3, alarm.endUtc)
            .bind(4, widened(alarm.extremeTenths))
            .bind(5, widened(alarm.limitTenths))
            .bind(6, alarm.room);
        insert.step();
        // Read inside the write, straight after the insert, because a later insert on this
        // connection would replace the value.
        return std::int64_t{sqlite3_last_insert_rowid(impl_->db)};
    });
}

void Archive::endAlarm(std::int64_t id, std::int64_t endUtc,
                       std::optional<std::int32_t> extremeTenths) {
    impl_->write([&] {
        // With no new extreme, coalesce keeps the stored one: 85 stays 85 for nullopt, but a
        // passed 79 replaces it, as the two are not compared. An unknown id changes no row and
        // raises no error.
        auto update = impl_->statement(
            "UPDATE alarms SET end_utc=?2, extreme_tenths=coalesce(?3, extreme_tenths) "
            "WHERE id=?1");
        update.bind(1, id).bind(2, endUtc).bind(3, widened(extremeTenths));
        update.step();
    });
}

// Returns ended and still open alarms alike; an open one has no endUtc.
std::vector<AlarmRecord> Archive::alarms(RoomId room) const {
    auto query = impl_->statement(
        "SELECT id, kind, start_utc, end_utc, extreme_tenths, limit_tenths, room_id FROM alarms "
        "WHERE room_id=?1 ORDER BY id");
    query.bind(1, room);
    std::vector<AlarmRecord> result;
    while (query.step()) {
        AlarmRecord alarm;
        alarm.id = query.integer(0);
        // The enum's number is what the table holds, so renumbering Kind would change the meaning
        // of rows already stored.
        alarm.kind = static_cast<AlarmRecord::Kind>(query.integer(1));
        alarm.startUtc = query.integer(2);
        alarm.endUtc = query.optionalInteger(3);
        alarm.extremeTenths = narrowed(query.optionalInteger(4));
        alarm.limitTenths = narrowed(query.optionalInteger(5));
        alarm.room = query.integer(6);
        result.push_back(alarm);
    }
    return result;
}

}  // namespace kalorvis
