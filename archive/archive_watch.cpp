// Watch periods, alarms closed when a watch stops, and what was raised for
// the samples a download or a file brought: plain tables beside the samples.
#include <limits>

#include "archive/archive.h"
#include "archive/archive_impl.h"
#include "archive/archive_merge.h"

namespace kalorvis {

// Closes the room's alarms that are still open and returns how many rows that changed. Alarms that
// already have an end keep it, so a second call for the same room returns 0 unless a new alarm was
// opened in between.
int Archive::endOpenAlarms(RoomId room, std::int64_t endUtc) {
    return impl_->write([&] {
        // An alarm started after endUtc (a clock set back) ends at its start.
        auto update = impl_->statement(
            "UPDATE alarms SET end_utc=max(?2, start_utc) WHERE room_id=?1 AND end_utc IS NULL");
        update.bind(1, room).bind(2, endUtc);
        update.step();
        // SQLite counts the rows of the latest finished change on this connection, so this must be
        // read before another statement writes.
        return int(sqlite3_changes(impl_->db));
    });
}

// Opens a period whose alive time equals its start and whose end stays NULL, the mark of a running
// period. The returned row id is the periodId that watchAlive, setAliveEvery, endWatchPeriod and
// recordLatestReading look for.
std::int64_t Archive::startWatchPeriod(RoomId room, std::int64_t nowUtc,
                                       const std::optional<Watcher>& watcher) {
    return impl_->write([&] {
        requireRoom(*impl_, room);
        auto insert = impl_->statement(
            "INSERT INTO watch_periods(room_id, started_utc, alive_utc, watcher, pid, "
            "alive_every_seconds) VALUES(?1, ?2, ?2, ?3, ?4, ?5)");
        insert.bind(1, room).bind(2, nowUtc);
        // Parameters never bound are NULL in SQLite, so a period without a watcher stores NULL in
        // all three columns. periodAt relies on that to read it back as absent.
        if (watcher) {
            insert.bind(3, std::int64_t(watcher->kind))
                .bind(4, watcher->pid)
                .bind(5, std::int64_t{watcher->aliveEverySeconds});
        }
        insert.step();
        return std::int64_t{sqlite3_last_insert_rowid(impl_->db)};
    });
}

// Moves the alive time forward only: with 500 stored, a call with 480 after a clock set back
// leaves 500. An ended or unknown period matches no row and the call does nothing.
void Archive::watchAlive(std::int64_t periodId, std::int64_t nowUtc) {
    impl_->write([&] {
        auto update = impl_->statement(
            "UPDATE watch_periods SET alive_utc=max(alive_utc, ?2) WHERE id=?1 AND ended_utc IS "
            "NULL");
        update.bind(1, periodId).bind(2, nowUtc);
        update.step();
    });
}

// Periods stored without a watcher are left alone, so the three watcher columns stay either all
// set or all NULL. An ended period is still updated, unlike in watchAlive.
void Archive::setAliveEvery(std::int64_t periodId, int aliveEverySeconds) {
    impl_->write([&] {
        auto update = impl_->statement(
            "UPDATE watch_periods SET alive_every_seconds=?2 WHERE id=?1 AND watcher IS NOT NULL");
        update.bind(1, periodId).bind(2, std::int64_t{aliveEverySeconds});
        update.step();
    });
}

// Both expressions see the row as it was before the update, so the end and the last alive time
// come out equal: with 500 stored and nowUtc 480, both become 500. The end is therefore never
// before the last sign of life. A second call keeps the first end.
void Archive::endWatchPeriod(std::int64_t periodId, std::int64_t nowUtc) {
    impl_->write([&] {
        auto update = impl_->statement(
            "UPDATE watch_periods SET alive_utc=max(alive_utc, ?2), ended_utc=max(alive_utc, ?2) "
            "WHERE id=?1 AND ended_utc IS NULL");
        update.bind(1, periodId).bind(2, nowUtc);
        update.step();
    });
}

namespace {

// Shared by watchPeriods and latestReading, which must both name the table p. The order is fixed
// by the offsets in periodAt, so a column added here needs its offset there.
constexpr const char* kPeriodColumns =
    "p.id, p.room_id, p.started_utc, p.alive_utc, p.ended_utc, p.watcher, p.pid, "
    "p.alive_every_seconds";

// The period's columns from first on, as kPeriodColumns lists them.
WatchPeriod periodAt(const SqliteStatement& query, int first) {
    WatchPeriod period;
    period.id = query.integer(first);
    period.room = query.integer(first + 1);
    period.startUtc = query.integer(first + 2);
    period.aliveUtc = query.integer(first + 3);
    period.endUtc = query.optionalInteger(first + 4);
    const auto kind = query.optionalInteger(first + 5);
    const auto pid = query.optionalInteger(first + 6);
    const auto every = query.optionalInteger(first + 7);
    // A watcher is rebuilt only from a full set; one NULL among the three leaves it absent.
    if (kind && pid && every) {
        // startWatchPeriod stores the enumerator's own number, so Service has to stay 1; another
        // number is read as Window.
        period.watcher =
            Watcher{*kind == 1 ? Watcher::Kind::Service : Watcher::Kind::Window, *pid, int(*every)};
    }
    return period;
}

}  // namespace

// Oldest first; the id settles the order of periods started in the same second. A room without
// periods gives an empty vector.
std::vector<WatchPeriod> Archive::watchPeriods(RoomId room) const {
    auto query = impl_->statement(std::string("SELECT ") + kPeriodColumns +
                                  " FROM watch_periods p WHERE p.room_id=?1 ORDER BY "
                                  "p.started_utc, p.id");
    query.bind(1, room);
    std::vector<WatchPeriod> result;
    while (query.step()) result.push_back(periodAt(query, 0));
    return result;
}

// The room is taken from the period's row, not from reading.room, so the two cannot disagree. An
// unknown periodId selects no row and stores nothing. The reading and the sign of life belong to
// one write; an ended period still gets its reading, but its alive time stays.
void Archive::recordLatestReading(std::int64_t periodId, const LatestReading& reading,
                                  std::int64_t nowUtc) {
    impl_->write([&] {
        auto replace = impl_->statement(
            "INSERT OR REPLACE INTO latest_readings(room_id, period_id, read_utc, tenths, "
            "failure) SELECT room_id, id, ?2, ?3, ?4 FROM watch_periods WHERE id=?1");
        replace.bind(1, periodId).bind(2, reading.readUtc);
        // One of tenths and failure is bound and the other stays NULL. latestReading tells a value
        // from a failure by whether tenths is NULL.
        if (reading.tenths) {
            replace.bind(3, std::int64_t{*reading.tenths});
        } else {
            replace.bind(4, reading.failure);
        }
        replace.step();
        auto alive = impl_->statement(
            "UPDATE watch_periods SET alive_utc=max(alive_utc, ?2) WHERE id=?1 AND ended_utc IS "
            "NULL");
        alive.bind(1, periodId).bind(2, nowUtc);
        alive.step();
    });
}

// The join needs the reading's period: if that row is gone, the result is absent, as it is for a
// room never read.
std::optional<LatestReading> Archive::latestReading(RoomId room) const {
    auto query = impl_->statement(
        std::string("SELECT r.room_id, r.read_utc, r.tenths, r.failure, ") + kPeriodColumns +
        " FROM latest_readings r JOIN watch_periods p ON p.id=r.period_id WHERE r.room_id=?1");
    query.bind(1, room);
    if (!query.step()) return std::nullopt;
    LatestReading reading;
    reading.room = query.integer(0);
    reading.readUtc = query.integer(1);
    if (const auto tenths = query.optionalInteger(2)) reading.tenths = std::int32_t(*tenths);
    if (!reading.tenths) reading.failure = query.text(3);
    // Columns 0 to 3 are the reading's own, so the period's begin at 4. A column added before
    // kPeriodColumns shifts this.
    reading.period = periodAt(query, 4);
    return reading;
}

std::vector<ArchivedSample> Archive::samplesUpTo(std::int64_t sourceId, const Period& period,
                                                 RoomId room) const {
    // Rows first brought by a later source were not there; among the others
    // the one brought last by then is the value shown then.
    auto query = impl_->statement(
        "SELECT minute, tenths FROM readings WHERE room_id=?3 AND minute BETWEEN ?1 AND ?2 "
        "AND first_source <= ?4 ORDER BY minute, first_source");
    // An open side of the period becomes the smallest or largest 64-bit number, so one query
    // serves bounded and unbounded periods. BETWEEN includes both ends.
    query.bind(1, period.from.value_or(std::numeric_limits<std::int64_t>::min()))
        .bind(2, period.to.value_or(std::numeric_limits<std::int64_t>::max()))
        .bind(3, room)
        .bind(4, sourceId);
    std::vector<ArchivedSample> result;
    while (query.step()) {
        const ArchivedSample sample{query.integer(0), std::int32_t(query.integer(1))};
        // The query's order puts rows of one minute side by side with the latest source last, so
        // overwriting keeps the latest. If minute 100 has 215 from source 3 and 217 from source 5,
        // sourceId 4 gives 215 and sourceId 5 gives 217.
        if (!result.empty() && result.back().minute == sample.minute) {
            result.back() = sample;
        } else {
            result.push_back(sample);
        }
    }
    return result;
}

// Returns true only when a row was added. A finding that conflicts with a stored one is ignored,
// the change count is then 0, and the stored row keeps its first raisedAtUtc.
bool Archive::recordRaised(const RaisedFinding& finding) {
    return impl_->write([&] {
        requireRoom(*impl_, finding.room);
        auto insert = impl_->statement(
            "INSERT OR IGNORE INTO raised_findings(room_id, kind, start_minute, end_minute, "
            "raised_at_utc) VALUES(?1, ?2, ?3, ?4, ?5)");
        insert.bind(1, finding.room)
            .bind(2, std::int64_t(finding.kind))
            .bind(3, finding.start)
            .bind(4, finding.end)
            .bind(5, finding.raisedAtUtc);
        insert.step();
        return sqlite3_changes(impl_->db) > 0;
    });
}

std::vector<RaisedFinding> Archive::raisedFindings(RoomId room) const {
    auto query = impl_->statement(
        "SELECT room_id, kind, start_minute, end_minute, raised_at_utc FROM raised_findings "
        "WHERE room_id=?1 ORDER BY start_minute, kind");
    query.bind(1, room);
    std::vector<RaisedFinding> result;
    while (query.step()) {
        RaisedFinding finding;
        finding.room = query.integer(0);
        // The number is the one recordRaised wrote from the enumerator, so renumbering Kind would
        // change what stored rows mean.
        finding.kind = static_cast<RaisedFinding::Kind>(query.integer(1));
        finding.start = query.integer(2);
        finding.end = query.integer(3);
        finding.raisedAtUtc = query.integer(4);
        result.push_back(finding);
    }
    return result;
}

}  // namespace kalorvis
