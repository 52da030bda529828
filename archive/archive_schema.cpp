#include "archive/archive_schema.h"

namespace kalorvis {

// sources: one row per download or imported file, in the order added (ids
// only grow), with the range of minutes it brought and its merge counts.
// readings: one row per distinct minute and value, with the first and the
// latest source that brought it; the latest is what makes a value the one
// shown where a minute is in conflict.
const char* const kArchiveSchema = R"sql(
CREATE TABLE sources(
    id INTEGER PRIMARY KEY,
    kind INTEGER NOT NULL CHECK (kind IN (0, 1)),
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
    undated INTEGER NOT NULL DEFAULT 0
);
CREATE TABLE raw_transfers(
    source_id INTEGER PRIMARY KEY REFERENCES sources(id),
    bytes BLOB NOT NULL
);
CREATE TABLE readings(
    minute INTEGER NOT NULL,
    tenths INTEGER NOT NULL,
    first_source INTEGER NOT NULL,
    last_source INTEGER NOT NULL,
    PRIMARY KEY (minute, tenths)
) WITHOUT ROWID;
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
    upper_tenths INTEGER
);
CREATE TABLE alarms(
    id INTEGER PRIMARY KEY,
    kind INTEGER NOT NULL,
    start_utc INTEGER NOT NULL,
    end_utc INTEGER,
    extreme_tenths INTEGER,
    limit_tenths INTEGER
);
)sql";

// Entries written before format 2 keep NULL there: their excursion's end and
// the limits of their time are not known.
const char* const kArchiveMigrationFrom1 = R"sql(
ALTER TABLE acknowledgements ADD COLUMN excursion_end INTEGER;
ALTER TABLE acknowledgements ADD COLUMN lower_tenths INTEGER;
ALTER TABLE acknowledgements ADD COLUMN upper_tenths INTEGER;
PRAGMA user_version=2;
)sql";

}  // namespace kalorvis
