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

// The rules lean on each other's numbers. A download (kind 0) of 4 samples starting at minute 1000
// must end at 1030, since 1030 - 1000 = 10 * (4 - 1), and a reading of it at 1015 breaks the grid
// because 15 % 10 is 5. NULL bounds are tested by name, as a comparison with NULL is not true and
// WHERE would drop the row. The range and grid rules join both sources, so one reading can be
// counted twice when its first and last source differ.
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
    {"SELECT count(*) FROM sources WHERE added + same + conflicting + undated != sample_count",
     "źródła, których liczniki nie sumują się do liczby pomiarów"},
    {"SELECT count(*) FROM sources WHERE kind=0 AND undated=0 AND sample_count > 0 AND "
     "(first_minute IS NULL OR last_minute - first_minute != 10 * (sample_count - 1))",
     "pobrania, których zakres czasu nie odpowiada liczbie pomiarów"},
    {"SELECT count(*) FROM sources s WHERE kind=0 AND NOT EXISTS (SELECT 1 FROM raw_transfers "
     "t WHERE t.source_id=s.id AND length(t.bytes)=s.byte_count)",
     "pobrania bez pełnych surowych bajtów transmisji"},
    {"SELECT count(*) FROM sources WHERE kind=1 AND (sha256 IS NULL OR length(sha256) != 64)",
     "importy bez skrótu SHA-256 pliku"},
    {"SELECT (SELECT count(DISTINCT minute) FROM readings) != "
     "(SELECT coalesce(sum(added), 0) FROM sources)",
     "liczba minut z pomiarem nie zgadza się z sumą nowych pomiarów źródeł"},
    // A value a minute had before and shows again counts as conflicting
    // without a new row: conflicts are at least the values beyond the first.
    {"SELECT (SELECT count(*) FROM readings) > "
     "(SELECT coalesce(sum(added + conflicting), 0) FROM sources)",
     "liczba zapisanych wartości nie zgadza się z sumą nowych i sprzecznych pomiarów źródeł"},
};

}  // namespace

// Findings are collected in the report, not thrown, so one run lists every broken rule.
IntegrityReport Archive::check() const {
    IntegrityReport report;
    {
        // SQLite answers with a single row "ok" for a sound file, otherwise with one row for each
        // finding.
        auto sqliteCheck = impl_->statement("PRAGMA integrity_check");
        while (sqliteCheck.step()) {
            const std::string finding = sqliteCheck.text(0);
            if (finding != "ok") report.problems.push_back("SQLite: " + finding);
        }
    }
    if (!report.ok()) return report;  // our rules need sound tables

    // A mismatch does not end the check: the rules below still run and add their own findings.
    if (impl_->scalar("PRAGMA application_id") != kArchiveApplicationId ||
        impl_->scalar("PRAGMA user_version") != kArchiveSchemaVersion) {
        report.problems.emplace_back("nagłówek pliku nie oznacza archiwum pomiarów");
    }
    for (const Rule& rule : kRules) {
        const std::int64_t count = impl_->scalar(rule.countQuery);
        if (count != 0) {
            // A count of 3 ends the sentence with " (3)".
            report.problems.push_back(std::string(rule.problem) + " (" + std::to_string(count) +
                                      ")");
        }
    }
    return report;
}

}  // namespace kalorvis
