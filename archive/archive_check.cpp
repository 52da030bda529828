// The integrity check: SQLite's own, then the archive's rules.
#include "archive/archive.h"
#include "archive/archive_impl.h"
#include "archive/archive_schema.h"

namespace kalorvis {
namespace {

// One rule: a query that counts the rows breaking it, and what to say.
struct Rule {
    // The query must give one row with one integer, where 0 means the rule holds. The two that
    // compare totals with != or > give only 0 or 1, so their 1 marks a mismatch and is not a
    // number of rows.
    const char* countQuery;
    // Follows no verb and ends without a full stop, because check() puts the count in parentheses
    // after it.
    const char* problem;
};

constexpr Rule kRules[] = {
    {"SELECT count(*) FROM readings r WHERE NOT EXISTS "
     "(SELECT 1 FROM sources s WHERE s.id=r.first_source) OR NOT EXISTS "
     "(SELECT 1 FROM sources s WHERE s.id=r.last_source)",
     "pomiary bez źródła (pobrania lub pliku), które je przyniosło"},
    {"SELECT count(*) FROM readings WHERE first_source > last_source",
     "pomiary, których pierwsze źródło jest późniejsze od ostatniego"},
    {"SELECT count(*) FROM readings r JOIN sources s ON s.id IN (r.first_source, r.last_source) "
     "WHERE s.first_minute IS NULL OR r.minute < s.first_minute OR r.minute > s.last_minute",
     "pomiary spoza zakresu czasu swojego źródła"},
    {"SELECT count(*) FROM readings r JOIN sources s ON s.id IN (r.first_source, r.last_source) "
     "WHERE s.kind=0 AND (r.minute - s.first_minute) % 10 != 0",
     "pomiary poza dziesięciominutową siatką swojego pobrania"},
    {"SELECT count(*) FROM sources WHERE held=0 AND "
     "added + same + conflicting + undated != sample_count",
     "źródła, których liczniki nie sumują się do liczby pomiarów"},
    {"SELECT count(*) FROM sources WHERE kind=0 AND undated=0 AND sample_count > 0 AND "
     "(first_minute IS NULL OR last_minute - first_minute != 10 * (sample_count - 1))",
     "pobrania, których zakres czasu nie odpowiada liczbie pomiarów"},
    {"SELECT count(*) FROM sources s WHERE kind=0 AND NOT EXISTS (SELECT 1 FROM raw_transfers "
     "t WHERE t.source_id=s.id AND length(t.bytes)=s.byte_count)",
     "pobrania bez pełnych surowych bajtów transmisji"},
    {"SELECT count(*) FROM sources WHERE kind=1 AND (sha256 IS NULL OR length(sha256) != 64)",
     "importy bez skrótu SHA-256 pliku"},
    // A room given to another brought minutes the other may have had: those
    // were counted twice, once by each room's sources.
    // Held per room: Archive::rooms counts a room's minutes so.
    {"SELECT (SELECT count(*) FROM (SELECT DISTINCT room_id, minute FROM readings)) != "
     "(SELECT coalesce(sum(added), 0) FROM sources WHERE kind IN (0, 1)) - "
     "(SELECT coalesce(sum(same + conflicting), 0) FROM sources WHERE kind=2)",
     "liczba minut z pomiarem nie zgadza się z sumą nowych pomiarów źródeł"},
    {"SELECT count(*) FROM rooms m WHERE (SELECT count(*) FROM (SELECT DISTINCT minute FROM "
     "readings r WHERE r.room_id=m.id)) != (SELECT coalesce(sum(CASE WHEN kind=2 THEN "
     "-(same + conflicting) ELSE added END), 0) FROM sources s WHERE s.room_id=m.id)",
     "pomieszczenia, których liczba minut z pomiarem nie zgadza się z ich źródłami"},
    // A value a minute had before and shows again counts as conflicting
    // without a new row: conflicts are at least the values beyond the first.
    {"SELECT (SELECT count(*) FROM readings) > "
     "(SELECT coalesce(sum(added + conflicting), 0) FROM sources WHERE kind IN (0, 1))",
     "liczba zapisanych wartości nie zgadza się z sumą nowych i sprzecznych pomiarów źródeł"},
    // Rooms.
    {"SELECT (SELECT count(*) FROM rooms WHERE id=1) != 1", "brak pierwszego pomieszczenia"},
    {"SELECT (SELECT count(*) FROM readings r WHERE NOT EXISTS (SELECT 1 FROM rooms m "
     "WHERE m.id=r.room_id)) + (SELECT count(*) FROM sources s WHERE NOT EXISTS (SELECT 1 "
     "FROM rooms m WHERE m.id=s.room_id)) + (SELECT count(*) FROM acknowledgements a WHERE "
     "NOT EXISTS (SELECT 1 FROM rooms m WHERE m.id=a.room_id)) + (SELECT count(*) FROM alarms "
     "a WHERE NOT EXISTS (SELECT 1 FROM rooms m WHERE m.id=a.room_id))",
     "zapisy pomieszczenia, którego nie ma w archiwum"},
    {"SELECT count(*) FROM readings r JOIN sources s ON s.id IN (r.first_source, r.last_source) "
     "WHERE s.room_id != r.room_id",
     "pomiary w innym pomieszczeniu niż źródło, które je przyniosło"},
    // Downloads kept aside merged nothing: their samples wait apart.
    {"SELECT count(*) FROM sources s WHERE held=1 AND (kind != 0 OR added + same + conflicting "
     "+ undated != 0 OR sample_count != (SELECT count(*) FROM held_samples h WHERE "
     "h.source_id=s.id) OR seems_room=room_id OR (seems_room IS NOT NULL AND NOT EXISTS "
     "(SELECT 1 FROM rooms m WHERE m.id=s.seems_room)))",
     "odłożone pobrania niezgodne ze swoimi pomiarami"},
    {"SELECT count(*) FROM readings r JOIN sources s ON s.id IN (r.first_source, r.last_source) "
     "WHERE s.held=1 OR s.kind=2",
     "pomiary przypisane odłożonemu pobraniu lub przekazaniu pomieszczenia"},
    {"SELECT count(*) FROM held_samples h WHERE NOT EXISTS (SELECT 1 FROM sources s WHERE "
     "s.id=h.source_id AND s.held=1)",
     "odłożone pomiary bez odłożonego pobrania"},
    // A gift moves along when its room is given on: its from_room may be its room.
    {"SELECT count(*) FROM sources s WHERE kind=2 AND (from_room IS NULL OR NOT EXISTS "
     "(SELECT 1 FROM rooms m WHERE m.id=s.from_room))",
     "przekazania pomieszczenia bez pomieszczenia, z którego pochodzą"},
    // A latest reading was taken by a watch of its own room.
    {"SELECT count(*) FROM latest_readings r WHERE NOT EXISTS (SELECT 1 FROM watch_periods p "
     "WHERE p.id=r.period_id AND p.room_id=r.room_id)",
     "ostatnie odczyty bez nadzoru tego pomieszczenia, który je zapisał"},
};

}  // namespace

IntegrityReport Archive::check() const {
    IntegrityReport report;
    {
        auto sqliteCheck = impl_->statement("PRAGMA integrity_check");
        while (sqliteCheck.step()) {
            const std::string finding = sqliteCheck.text(0);
            if (finding != "ok") report.problems.push_back("SQLite: " + finding);
        }
    }
    if (!report.ok()) return report;  // our rules need sound tables

    // An archive of an earlier format not yet migrated (opened read-only)
    // is sound in its own format: it is read through the views of this one.
    const std::int64_t version = impl_->scalar("PRAGMA main.user_version");
    if (impl_->scalar("PRAGMA main.application_id") != kArchiveApplicationId || version < 1 ||
        version > kArchiveSchemaVersion) {
        report.problems.emplace_back("nagłówek pliku nie oznacza archiwum pomiarów");
    }
    for (const Rule& rule : kRules) {
        const std::int64_t count = impl_->scalar(rule.countQuery);
        if (count != 0) {
            report.problems.push_back(std::string(rule.problem) + " (" + std::to_string(count) +
                                      ")");
        }
    }
    return report;
}

}  // namespace kalorvis
