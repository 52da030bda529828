#include "archive/archive_schema.h"

#include <array>

namespace kalorvis {
namespace {

// rooms: a site's rooms; the first one (id 1) is there from the start, with
// the empty name until the settings give it one.
constexpr const char* kRoomsTable = R"sql(
CREATE TABLE rooms(
    id INTEGER PRIMARY KEY,
    name TEXT NOT NULL UNIQUE
);
)sql";

// sources: one row per download, imported file or room given to another, in
// the order added (ids only grow), with its room, the range of minutes it
// brought and its merge counts. A download kept aside (held 1) merged
// nothing yet: its dated samples wait in held_samples, seems_room is the
// room its samples match. A gift (kind 2) names the room it came from.
constexpr const char* kSourcesTable = R"sql(
CREATE TABLE sources(
    id INTEGER PRIMARY KEY,
    kind INTEGER NOT NULL CHECK (kind IN (0, 1, 2)),
    added_at_utc INTEGER NOT NULL,
    name TEXT NOT NULL,
    automatic INTEGER NOT NULL DEFAULT 0,
    byte_count INTEGER NOT NULL DEFAULT 0,
    sha256 TEXT UNIQUE,
    sample_count INTEGER NOT NULL,
    first_minute INTEGER,
    last_minute INTEGER,
    added INTEGER NOT NULL DEFAULT 0,
    same INTEGER NOT NULL DEFAULT 0,
    conflicting INTEGER NOT NULL DEFAULT 0,
    undated INTEGER NOT NULL DEFAULT 0,
    room_id INTEGER NOT NULL REFERENCES rooms(id),
    held INTEGER NOT NULL DEFAULT 0,
    seems_room INTEGER,
    from_room INTEGER
);
CREATE INDEX sources_of_room ON sources(room_id, kind);
)sql";

constexpr const char* kRawTransfersTable = R"sql(
CREATE TABLE raw_transfers(
    source_id INTEGER PRIMARY KEY REFERENCES sources(id),
    bytes BLOB NOT NULL
);
)sql";

// readings: per room, one row per distinct minute and value, with the first
// and the latest source that brought it; the latest is what makes a value
// the one shown where a minute is in conflict.
constexpr const char* kReadingsTable = R"sql(
CREATE TABLE readings(
    room_id INTEGER NOT NULL,
    minute INTEGER NOT NULL,
    tenths INTEGER NOT NULL,
    first_source INTEGER NOT NULL,
    last_source INTEGER NOT NULL,
    PRIMARY KEY (room_id, minute, tenths)
) WITHOUT ROWID;
)sql";

constexpr const char* kHeldSamplesTable = R"sql(
CREATE TABLE held_samples(
    source_id INTEGER NOT NULL,
    minute INTEGER NOT NULL,
    tenths INTEGER NOT NULL,
    PRIMARY KEY (source_id, minute)
) WITHOUT ROWID;
)sql";

constexpr const char* kAcknowledgementsTable = R"sql(
CREATE TABLE acknowledgements(
    id INTEGER PRIMARY KEY,
    excursion_start INTEGER NOT NULL,
    above INTEGER NOT NULL,
    initials TEXT NOT NULL,
    comment TEXT NOT NULL,
    action TEXT NOT NULL,
    written_at_utc INTEGER NOT NULL,
    excursion_end INTEGER,
    lower_tenths INTEGER,
    upper_tenths INTEGER,
    room_id INTEGER NOT NULL REFERENCES rooms(id)
);
)sql";

constexpr const char* kAlarmsTable = R"sql(
CREATE TABLE alarms(
    id INTEGER PRIMARY KEY,
    kind INTEGER NOT NULL,
    start_utc INTEGER NOT NULL,
    end_utc INTEGER,
    extreme_tenths INTEGER,
    limit_tenths INTEGER,
    room_id INTEGER NOT NULL REFERENCES rooms(id)
);
)sql";

// watch_periods: per room, each run of a live watch: when it started, when
// it was last seen alive (written as it goes), and when it ended where it
// ended cleanly. A watch killed leaves ended_utc empty: its end is the last
// time it was seen alive, and what follows is time without a watch. Who
// keeps it (watcher 0 the window, 1 the watch service; its process id; how
// often it says it is alive) tells a watch that still runs from one killed;
// runs of format 4 have none of them.
constexpr const char* kWatchPeriodsTable4 = R"sql(
CREATE TABLE watch_periods(
    id INTEGER PRIMARY KEY,
    room_id INTEGER NOT NULL REFERENCES rooms(id),
    started_utc INTEGER NOT NULL,
    alive_utc INTEGER NOT NULL,
    ended_utc INTEGER
);
CREATE INDEX watch_periods_of_room ON watch_periods(room_id, started_utc);
)sql";

constexpr const char* kWatchersColumns = R"sql(
ALTER TABLE watch_periods ADD COLUMN watcher INTEGER;
ALTER TABLE watch_periods ADD COLUMN pid INTEGER;
ALTER TABLE watch_periods ADD COLUMN alive_every_seconds INTEGER;
)sql";

constexpr const char* kWatchPeriodsTable = R"sql(
CREATE TABLE watch_periods(
    id INTEGER PRIMARY KEY,
    room_id INTEGER NOT NULL REFERENCES rooms(id),
    started_utc INTEGER NOT NULL,
    alive_utc INTEGER NOT NULL,
    ended_utc INTEGER,
    watcher INTEGER,
    pid INTEGER,
    alive_every_seconds INTEGER
);
CREATE INDEX watch_periods_of_room ON watch_periods(room_id, started_utc);
)sql";

// latest_readings: per room, the latest live reading a watch took (its time,
// its value in tenths, or why it failed) and the watch period of the watch
// that took it, which says who that is and when it was last seen alive.
constexpr const char* kLatestReadingsTable = R"sql(
CREATE TABLE latest_readings(
    room_id INTEGER PRIMARY KEY REFERENCES rooms(id),
    period_id INTEGER NOT NULL REFERENCES watch_periods(id),
    read_utc INTEGER NOT NULL,
    tenths INTEGER,
    failure TEXT,
    CHECK ((tenths IS NULL) != (failure IS NULL))
);
)sql";

// raised_findings: what a download or a file brought that the alarm channels
// were told of, so that it is told once: an excursion found in the log
// (kind 0 above, 1 below, by its first sample) or samples lost before it
// (kind 2, the hole's first and last minute).
constexpr const char* kRaisedFindingsTable = R"sql(
CREATE TABLE raised_findings(
    room_id INTEGER NOT NULL REFERENCES rooms(id),
    kind INTEGER NOT NULL CHECK (kind IN (0, 1, 2)),
    start_minute INTEGER NOT NULL,
    end_minute INTEGER NOT NULL,
    raised_at_utc INTEGER NOT NULL,
    PRIMARY KEY (room_id, kind, start_minute)
) WITHOUT ROWID;
)sql";

constexpr const char* kFirstRoomRow = "INSERT INTO rooms(id, name) VALUES(1, '');";

// The columns of format 2, copied as they are.
constexpr const char* kSourceColumns2 =
    "id, kind, added_at_utc, name, automatic, byte_count, sha256, sample_count, first_minute, "
    "last_minute, added, same, conflicting, undated";
constexpr const char* kAcknowledgementColumns2 =
    "id, excursion_start, above, initials, comment, action, written_at_utc, excursion_end, "
    "lower_tenths, upper_tenths";
constexpr const char* kAlarmColumns2 = "id, kind, start_utc, end_utc, extreme_tenths, limit_tenths";

std::string copied(const char* table, const char* columns) {
    return std::string("INSERT INTO ") + table + "(" + columns + ", room_id) SELECT " + columns +
           ", 1 FROM " + table + "_format2;";
}

// Counts the rows of the old table the new one lacks: 0 when all are there.
std::string rowsLost(const char* table) {
    return std::string("SELECT (SELECT count(*) FROM ") + table +
           "_format2) - (SELECT count(*) FROM " + table + ")";
}

}  // namespace

std::string archiveSchema() {
    return std::string(kRoomsTable) + kSourcesTable + kRawTransfersTable + kReadingsTable +
           kHeldSamplesTable + kAcknowledgementsTable + kAlarmsTable + kWatchPeriodsTable +
           kRaisedFindingsTable + kLatestReadingsTable + kFirstRoomRow;
}

// Entries written before format 2 keep NULL there: their excursion's end and
// the limits of their time are not known.
const char* const kArchiveMigrationFrom1 = R"sql(
ALTER TABLE acknowledgements ADD COLUMN excursion_end INTEGER;
ALTER TABLE acknowledgements ADD COLUMN lower_tenths INTEGER;
ALTER TABLE acknowledgements ADD COLUMN upper_tenths INTEGER;
PRAGMA user_version=2;
)sql";

std::span<const MigrationStep> archiveMigrationFrom2() {
    static const std::array<MigrationStep, 8> steps = {{
        {"renamed",
         "ALTER TABLE sources RENAME TO sources_format2;"
         "ALTER TABLE readings RENAME TO readings_format2;"
         "ALTER TABLE acknowledgements RENAME TO acknowledgements_format2;"
         "ALTER TABLE alarms RENAME TO alarms_format2;",
         {}},
        {"rooms", std::string(kRoomsTable) + kFirstRoomRow, {}},
        {"sources", std::string(kSourcesTable) + copied("sources", kSourceColumns2),
         rowsLost("sources")},
        {"readings",
         std::string(kReadingsTable) + kHeldSamplesTable +
             "INSERT INTO readings(room_id, minute, tenths, first_source, last_source) SELECT 1, "
             "minute, tenths, first_source, last_source FROM readings_format2 ORDER BY minute, "
             "tenths;",
         rowsLost("readings")},
        {"acknowledgements",
         std::string(kAcknowledgementsTable) + copied("acknowledgements", kAcknowledgementColumns2),
         rowsLost("acknowledgements")},
        {"alarms", std::string(kAlarmsTable) + copied("alarms", kAlarmColumns2),
         rowsLost("alarms")},
        {"dropped",
         "DROP TABLE sources_format2; DROP TABLE readings_format2;"
         "DROP TABLE acknowledgements_format2; DROP TABLE alarms_format2;",
         {}},
        {"marked", "PRAGMA user_version=3;", {}},
    }};
    return steps;
}

std::span<const MigrationStep> archiveMigrationFrom3() {
    static const std::array<MigrationStep, 2> steps = {{
        {"watch periods", std::string(kWatchPeriodsTable4) + kRaisedFindingsTable, {}},
        {"format 4", "PRAGMA user_version=4;", {}},
    }};
    return steps;
}

std::span<const MigrationStep> archiveMigrationFrom4() {
    static const std::array<MigrationStep, 3> steps = {{
        {"watchers", kWatchersColumns, {}},
        {"latest readings", kLatestReadingsTable, {}},
        {"format 5", "PRAGMA user_version=5;", {}},
    }};
    return steps;
}

namespace {
// What format 4 lacks: who keeps a watch period (unknown) and the latest
// readings (none).
constexpr const char* kFormat4Views =
    "CREATE TEMP VIEW IF NOT EXISTS watch_periods AS SELECT id, room_id, started_utc, "
    "alive_utc, ended_utc, NULL AS watcher, NULL AS pid, NULL AS alive_every_seconds FROM "
    "main.watch_periods;"
    "CREATE TEMP VIEW IF NOT EXISTS latest_readings(room_id, period_id, read_utc, tenths, "
    "failure) AS SELECT 0, 0, 0, NULL, NULL WHERE 0;";
// The tables format 3 lacks, empty.
constexpr const char* kFormat3Views =
    "CREATE TEMP VIEW IF NOT EXISTS watch_periods(id, room_id, started_utc, alive_utc, "
    "ended_utc, watcher, pid, alive_every_seconds) AS SELECT 0, 0, 0, 0, NULL, NULL, NULL, "
    "NULL WHERE 0;"
    "CREATE TEMP VIEW IF NOT EXISTS raised_findings(room_id, kind, start_minute, end_minute, "
    "raised_at_utc) AS SELECT 0, 0, 0, 0, 0 WHERE 0;"
    "CREATE TEMP VIEW IF NOT EXISTS latest_readings(room_id, period_id, read_utc, tenths, "
    "failure) AS SELECT 0, 0, 0, NULL, NULL WHERE 0;";
}  // namespace

std::string olderFormatViews(std::int32_t formatVersion) {
    if (formatVersion >= 4) return kFormat4Views;
    if (formatVersion >= 3) return kFormat3Views;
    const std::string acknowledgementColumns =
        formatVersion >= 2 ? kAcknowledgementColumns2
                           : "id, excursion_start, above, initials, comment, action, "
                             "written_at_utc, NULL AS excursion_end, NULL AS lower_tenths, "
                             "NULL AS upper_tenths";
    return std::string(
               "CREATE TEMP VIEW IF NOT EXISTS rooms(id, name) AS SELECT 1, '';"
               "CREATE TEMP VIEW IF NOT EXISTS sources AS SELECT ") +
           kSourceColumns2 +
           ", 1 AS room_id, 0 AS held, NULL AS seems_room, NULL AS from_room FROM main.sources;"
           "CREATE TEMP VIEW IF NOT EXISTS readings AS SELECT 1 AS room_id, minute, tenths, "
           "first_source, "
           "last_source FROM main.readings;"
           "CREATE TEMP VIEW IF NOT EXISTS held_samples(source_id, minute, tenths) AS SELECT 0, 0, "
           "0 WHERE 0;"
           "CREATE TEMP VIEW IF NOT EXISTS acknowledgements AS SELECT " +
           acknowledgementColumns +
           ", 1 AS room_id FROM main.acknowledgements;"
           "CREATE TEMP VIEW IF NOT EXISTS alarms AS SELECT " +
           kAlarmColumns2 + ", 1 AS room_id FROM main.alarms;" + kFormat3Views;
}

const char* const kDropOlderFormatViews =
    "DROP VIEW IF EXISTS temp.rooms; DROP VIEW IF EXISTS temp.sources;"
    "DROP VIEW IF EXISTS temp.readings; DROP VIEW IF EXISTS temp.held_samples;"
    "DROP VIEW IF EXISTS temp.acknowledgements; DROP VIEW IF EXISTS temp.alarms;"
    "DROP VIEW IF EXISTS temp.watch_periods; DROP VIEW IF EXISTS temp.raised_findings;"
    "DROP VIEW IF EXISTS temp.latest_readings;";

}  // namespace kalorvis
