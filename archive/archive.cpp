// Adding downloads and report files, and reading the samples back.
#include "archive/archive.h"

#include <algorithm>
#include <limits>
#include <map>

#include "archive/archive_impl.h"
#include "archive/archive_merge.h"
#include "archive/archive_messages.h"
#include "archive/archive_schema.h"
#include "archive/sample_dating.h"
#include "archive/sha256.h"
#include "model/terms.h"
#include "model/wall_time.h"

namespace kalorvis {
namespace {

// Files each download or report file as a row in sources, merges its samples into readings, and
// answers questions about a room's samples, conflicts and sources. Both ways of adding parse or
// date their input first and then, inside one write, check the room, insert the source row, take
// its id, merge the samples under that id and store the resulting counts in the same row. A
// download that disagrees with its room leaves this path: its samples go to held_samples and its
// row is marked held, which the later queries for merged downloads filter out. samples and
// conflicts both read readings ordered by minute and last_source and rely on that order to group a
// minute's values.
std::int64_t lowerEnd(const Period& period) {
    return period.from.value_or(std::numeric_limits<std::int64_t>::min());
}

// An open end becomes the largest 64-bit value, so one BETWEEN query serves bounded and unbounded
// periods alike. BETWEEN includes both ends: a period from 100 to 200 returns minutes 100 and 200
// too.
std::int64_t upperEnd(const Period& period) {
    return period.to.value_or(std::numeric_limits<std::int64_t>::max());
}

}  // namespace

// The callers here run this as the first step inside their write, so an unknown room throws before
// any row is inserted.
void requireRoom(const ArchiveFile& archive, RoomId room) {
    auto known = archive.statement("SELECT 1 FROM rooms WHERE id=?1");
    known.bind(1, room);
    if (!known.step()) throw ArchiveError(noSuchRoomText(archive.path, room));
}

// Runs after the merge, because the merge needs the id of a source row that already exists and the
// counts are known only afterwards. It overwrites the four columns and does not add to them.
void storeCounts(const ArchiveFile& archive, std::int64_t sourceId, const MergeCounts& counts) {
    auto update = archive.statement(
        "UPDATE sources SET added=?2, same=?3, conflicting=?4, undated=?5 WHERE id=?1");
    update.bind(1, sourceId)
        .bind(2, std::int64_t{counts.added})
        .bind(3, std::int64_t{counts.same})
        .bind(4, std::int64_t{counts.conflicting})
        .bind(5, std::int64_t{counts.undated});
    update.step();
}

namespace {

// Keeps a download's dated samples aside, unmerged, until it is given a room.
MergeCounts holdAside(const ArchiveFile& archive, RoomId room, std::int64_t sourceId,
                      std::span<const ArchivedSample> samples) {
    MergeCounts counts;
    counts.heldAside = true;
    counts.seemsToBelongTo = roomSamplesMatch(archive, room, samples);
    // The row keeps the room_id it was inserted with. The flag is what hides it from downloads,
    // sourcesSince and lastReceivedUtc.
    auto mark = archive.statement("UPDATE sources SET held=1, seems_room=?2 WHERE id=?1");
    mark.bind(1, sourceId).bind(2, counts.seemsToBelongTo);
    mark.step();
    auto keep =
        archive.statement("INSERT INTO held_samples(source_id, minute, tenths) VALUES(?1, ?2, ?3)");
    for (const ArchivedSample& sample : samples) {
        // One prepared statement serves every sample. SQLite refuses new bindings on a statement
        // that has been stepped and not reset, so the reset must come before the binds.
        keep.reset();
        keep.bind(1, sourceId).bind(2, sample.minute).bind(3, std::int64_t{sample.tenths});
        keep.step();
    }
    return counts;
}

// Reads four neighbouring columns starting at column, so a SELECT that uses it must list added,
// same, conflicting and undated together in that order. The held-aside fields keep their defaults.
MergeCounts countsAt(const SqliteStatement& row, int column) {
    MergeCounts counts;
    counts.added = int(row.integer(column));
    counts.same = int(row.integer(column + 1));
    counts.conflicting = int(row.integer(column + 2));
    counts.undated = int(row.integer(column + 3));
    return counts;
}

}  // namespace

MergeCounts Archive::addDownload(const LogTransfer& transfer,
                                 std::span<const std::uint8_t> rawBytes,
                                 const DownloadContext& context) {
    // Three outcomes matter below: no value means the log could not be dated, an empty list has
    // nothing to merge, and a filled list also gives the row its range of minutes. Dating happens
    // before the write begins, so the transaction does not wait for it.
    const auto samples = datedTransferSamples(transfer, context);
    return impl_->write([&] {
        requireRoom(*impl_, context.room);
        auto insert = impl_->statement(
            "INSERT INTO sources(kind, added_at_utc, name, automatic, byte_count, sample_count, "
            "first_minute, last_minute, room_id) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
        insert.bind(1, std::int64_t{kStoredDownload})
            .bind(2, context.takenAtUtc)
            .bind(3, context.port)
            .bind(4, std::int64_t{context.automatic})
            .bind(5, std::int64_t(rawBytes.size()))
            .bind(6, std::int64_t(transfer.samples.size()));
        // The range is taken from the first and last sample, which relies on the dated samples
        // being in time order. Without dated samples both ends are stored as NULL, and min and max
        // in sourcesSince pass over them.
        const bool anyDated = samples && !samples->empty();
        insert.bind(7,
                    anyDated ? std::optional<std::int64_t>(samples->front().minute) : std::nullopt);
        insert.bind(8,
                    anyDated ? std::optional<std::int64_t>(samples->back().minute) : std::nullopt);
        insert.bind(9, context.room);
        insert.step();
        // Must be read before the next insert, since SQLite reports only the connection's latest
        // inserted row.
        const std::int64_t id = sqlite3_last_insert_rowid(impl_->db);

        // Stored before the branches below, so the raw bytes are kept whether the samples are
        // merged, held aside or undated.
        auto raw = impl_->statement("INSERT INTO raw_transfers(source_id, bytes) VALUES(?1, ?2)");
        raw.bind(1, id).bindBlob(2, rawBytes);
        raw.step();

        // In the test below anyDated comes first because it guards the dereference of samples, and
        // the room count comes before the overlap, so with one room the overlap is not computed.
        MergeCounts counts;
        // With one room there is no other recorder it could be: it merges
        // as it always did, conflicts listed.
        if (anyDated && impl_->scalar("SELECT count(*) FROM rooms") > 1 &&
            overlapWith(*impl_, context.room, *samples).disagrees()) {
            // Returning here skips both mergeReadings and storeCounts, so readings stays untouched
            // and no merge counts are written to the row.
            return holdAside(*impl_, context.room, id, *samples);
        }
        if (samples) {
            counts = mergeReadings(*impl_, context.room, id, *samples);
        } else {
            // An undatable log of 300 samples is recorded as 300 undated, and nothing reaches
            // readings.
            counts.undated = int(transfer.samples.size());
        }
        storeCounts(*impl_, id, counts);
        return counts;
    });
}

namespace {

// One report file's samples and hash, read before the transaction.
struct ParsedFile {
    // Taken over the file's exact bytes. A renamed copy has the same hash, while the same report
    // saved with other line endings counts as a new file.
    std::string hash;
    std::vector<ArchivedSample> samples;
};

ParsedFile parseReportFile(std::string_view bytes) {
    return {sha256Hex(bytes), reportFileSamples(bytes)};
}

// Inside a transaction: nullopt when a file with the same bytes is there.
std::optional<MergeCounts> storeReportFile(const ArchiveFile& archive, const std::string& fileName,
                                           std::size_t byteCount, const ParsedFile& file,
                                           std::int64_t importedAtUtc, RoomId room) {
    // The search has no room condition, so a file imported into one room is also skipped for
    // another. It sees rows inserted earlier in the same transaction, so a file given twice in one
    // batch is stored once and gives nullopt the second time.
    auto known = archive.statement("SELECT 1 FROM sources WHERE sha256=?1");
    known.bind(1, file.hash);
    if (known.step()) return std::nullopt;

    // The rows need not be in time order: minutes 30, 10, 20 give first 10 and last 30. The
    // samples must not be empty, because both iterators are dereferenced below; both callers rule
    // that out beforehand.
    const auto [first, last] = std::minmax_element(
        file.samples.begin(), file.samples.end(),
        [](const ArchivedSample& a, const ArchivedSample& b) { return a.minute < b.minute; });
    auto insert = archive.statement(
        "INSERT INTO sources(kind, added_at_utc, name, byte_count, sha256, sample_count, "
        "first_minute, last_minute, room_id) VALUES(?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)");
    insert.bind(1, std::int64_t{kStoredImport})
        .bind(2, importedAtUtc)
        .bind(3, importedFileName(fileName))
        .bind(4, std::int64_t(byteCount))
        .bind(5, file.hash)
        .bind(6, std::int64_t(file.samples.size()))
        .bind(7, first->minute)
        .bind(8, last->minute)
        .bind(9, room);
    insert.step();
    const std::int64_t id = sqlite3_last_insert_rowid(archive.db);
    const MergeCounts counts = mergeReadings(archive, room, id, file.samples);
    storeCounts(archive, id, counts);
    return counts;
}

}  // namespace

std::optional<MergeCounts> Archive::importReportFile(const std::string& fileName,
                                                     std::string_view fileBytes,
                                                     std::int64_t importedAtUtc, RoomId room) {
    const ParsedFile file = parseReportFile(fileBytes);
    // Refused before the write starts, so this error comes even when the room is unknown too.
    if (file.samples.empty()) throw ArchiveError(reportWithoutRowsText(fileName));
    return impl_->write([&] {
        requireRoom(*impl_, room);
        return storeReportFile(*impl_, fileName, fileBytes.size(), file, importedAtUtc, room);
    });
}

std::vector<Archive::ImportResult> Archive::importReportFiles(
    std::span<const ReportFileInput> files, std::int64_t importedAtUtc, RoomId room) {
    std::vector<ParsedFile> parsed;
    parsed.reserve(files.size());
    // Every file is hashed and parsed before the write, which keeps the transaction short.
    // parsed[i] belongs to files[i], and the loop below depends on that.
    for (const ReportFileInput& input : files) parsed.push_back(parseReportFile(input.bytes));
    return impl_->write([&] {
        requireRoom(*impl_, room);
        std::vector<ImportResult> results(files.size());
        for (std::size_t i = 0; i < files.size(); ++i) {
            if (parsed[i].samples.empty()) {
                // A file without rows only fills its own error and the loop goes on, unlike in
                // importReportFile, which throws. An exception from storing leaves the whole write
                // instead.
                results[i].error = reportWithoutRowsText(files[i].fileName);
            } else {
                // A file imported before leaves counts empty and error empty as well, which tells
                // it apart from a refused one.
                results[i].counts =
                    storeReportFile(*impl_, files[i].fileName, files[i].bytes.size(), parsed[i],
                                    importedAtUtc, room);
            }
        }
        return results;
    });
}

std::vector<ArchivedSample> Archive::samples(const Period& period, RoomId room) const {
    // Within a minute the rows come oldest source first: the last one is the
    // value added last.
    auto query = impl_->statement(
        "SELECT minute, tenths FROM readings WHERE room_id=?3 AND minute BETWEEN ?1 AND ?2 "
        "ORDER BY minute, last_source");
    query.bind(1, lowerEnd(period)).bind(2, upperEnd(period)).bind(3, room);
    std::vector<ArchivedSample> result;
    while (query.step()) {
        const ArchivedSample sample{query.integer(0), std::int32_t(query.integer(1))};
        // Equal minutes are neighbours, so comparing with the last result is enough. Rows (100,
        // 215) from source 3 and (100, 218) from source 7 leave one sample for minute 100, with
        // 218.
        if (!result.empty() && result.back().minute == sample.minute) {
            result.back() = sample;
        } else {
            result.push_back(sample);
        }
    }
    return result;
}

std::vector<Conflict> Archive::conflicts(const Period& period, RoomId room) const {
    struct SourceInfo {
        SourceKind kind;
        std::string name;
        std::int64_t addedAtUtc;
    };
    // Loaded once for all rooms, so each reading finds its source in memory without a query of its
    // own.
    std::map<std::int64_t, SourceInfo> sources;
    auto sourceRows = impl_->statement("SELECT id, kind, name, added_at_utc FROM sources");
    while (sourceRows.step()) {
        sources[sourceRows.integer(0)] = {sourceRows.integer(1) == kStoredImport
                                              ? SourceKind::ImportedFile
                                              : SourceKind::Download,
                                          sourceRows.text(2), sourceRows.integer(3)};
    }

    auto query = impl_->statement(
        "SELECT minute, tenths, last_source FROM readings WHERE room_id=?3 AND minute BETWEEN ?1 "
        "AND ?2 ORDER BY minute, last_source");
    query.bind(1, lowerEnd(period)).bind(2, upperEnd(period)).bind(3, room);
    std::vector<Conflict> result;
    Conflict current;
    // Closes the minute gathered so far. A minute with one value is no conflict and is dropped;
    // with two or more it is moved to the result. The reset gives the moved-from object a defined
    // empty state for the next minute.
    auto flush = [&] {
        if (current.values.size() > 1) result.push_back(std::move(current));
        current = {};
    };
    while (query.step()) {
        const WallMinute minute = query.integer(0);
        // The check for empty values keeps a fresh Conflict's default minute from being taken for
        // a change of minute.
        if (!current.values.empty() && current.minute != minute) flush();
        current.minute = minute;
        ConflictValue value;
        value.tenths = std::int32_t(query.integer(1));
        value.sourceId = query.integer(2);
        // A value whose source is not found stays in the conflict, with the default kind, name and
        // time.
        if (const auto found = sources.find(value.sourceId); found != sources.end()) {
            value.kind = found->second.kind;
            value.sourceName = found->second.name;
            value.addedAtUtc = found->second.addedAtUtc;
        }
        current.values.push_back(std::move(value));
    }
    // The last minute has no later row to close it, so without this call its conflict would be
    // lost. With no rows at all it adds nothing.
    flush();
    return result;
}

std::optional<WallMinute> Archive::newestMinute(RoomId room) const {
    // An aggregate without GROUP BY gives exactly one row, NULL when nothing matches. So the
    // result of step is not tested, and an empty room comes back as nullopt.
    auto query = impl_->statement("SELECT max(minute) FROM readings WHERE room_id=?1");
    query.bind(1, room);
    query.step();
    return query.optionalInteger(0);
}

ArchiveVersion Archive::dataVersion() const {
    // Meant for comparing with an earlier answer of the same object: SQLite's number has no
    // meaning across connections.
    return {impl_->scalar("PRAGMA data_version"), impl_->commits};
}

SourcesSince Archive::sourcesSince(std::int64_t sourceId, RoomId room) const {
    // After source 4, sources 5 (minutes 100 to 200), 6 (undated) and 7 (150 to 400) give id 7 and
    // the range 100 to 400. With nothing newer the given id comes back with an empty range, so the
    // answer can be passed in again next time.
    auto query = impl_->statement(
        "SELECT max(id), min(first_minute), max(last_minute) FROM sources WHERE id > ?1 AND "
        "room_id=?2 AND held=0");
    query.bind(1, sourceId).bind(2, room);
    query.step();
    return {query.optionalInteger(0).value_or(sourceId), query.optionalInteger(1),
            query.optionalInteger(2)};
}

std::optional<WallMinute> Archive::oldestMinute(RoomId room) const {
    auto query = impl_->statement("SELECT min(minute) FROM readings WHERE room_id=?1");
    query.bind(1, room);
    query.step();
    return query.optionalInteger(0);
}

std::optional<std::int64_t> Archive::lastReceivedUtc(RoomId room) const {
    // A download kept aside brought nothing to the room yet.
    auto query = impl_->statement(
        "SELECT max(added_at_utc) FROM sources WHERE room_id=?1 AND kind IN (?2, ?3) AND held=0");
    // A repeated report file inserts no row, so trying it again does not move this time.
    query.bind(1, room).bind(2, std::int64_t{kStoredDownload}).bind(3, std::int64_t{kStoredImport});
    query.step();
    return query.optionalInteger(0);
}

std::vector<DownloadRecord> Archive::downloads(RoomId room) const {
    auto query = impl_->statement(
        "SELECT id, added_at_utc, name, automatic, byte_count, sample_count, first_minute, "
        "last_minute, added, same, conflicting, undated FROM sources WHERE kind=?1 AND room_id=?2 "
        "AND held=0 ORDER BY id DESC");
    query.bind(1, std::int64_t{kStoredDownload}).bind(2, room);
    std::vector<DownloadRecord> result;
    while (query.step()) {
        DownloadRecord record;
        record.id = query.integer(0);
        record.takenAtUtc = query.integer(1);
        record.port = query.text(2);
        record.automatic = query.integer(3) != 0;
        record.byteCount = query.integer(4);
        record.sampleCount = int(query.integer(5));
        // Optional because a download without dated samples was stored with NULL for both ends.
        record.firstMinute = query.optionalInteger(6);
        record.lastMinute = query.optionalInteger(7);
        // Column 8 is added, the first of the four counts; a change to the SELECT list must keep
        // this index in step.
        record.counts = countsAt(query, 8);
        result.push_back(std::move(record));
    }
    return result;
}

std::vector<ImportRecord> Archive::imports(RoomId room) const {
    // No held condition is needed, since storeReportFile merges at once and has no path that holds
    // a file aside.
    auto query = impl_->statement(
        "SELECT id, added_at_utc, name, sha256, sample_count, added, same, conflicting, undated "
        "FROM sources WHERE kind=?1 AND room_id=?2 ORDER BY id DESC");
    query.bind(1, std::int64_t{kStoredImport}).bind(2, room);
    std::vector<ImportRecord> result;
    while (query.step()) {
        ImportRecord record;
        record.id = query.integer(0);
        record.importedAtUtc = query.integer(1);
        record.fileName = importedFileName(query.text(2));  // older archives kept the path
        record.sha256 = query.text(3);
        record.sampleCount = int(query.integer(4));
        record.counts = countsAt(query, 5);
        result.push_back(std::move(record));
    }
    return result;
}

}  // namespace kalorvis
