/*
 * Looks up the values stored for each sample's minute, then writes exactly one row and raises
 * exactly one counter. The three counters therefore add up to the number of samples, which
 * Archive::check relies on. The statements are prepared once and reset before each reuse.
 */
#include "archive/archive_merge.h"

namespace kalorvis {

MergeCounts mergeReadings(const ArchiveFile& archive, std::int64_t sourceId,
                          std::span<const ArchivedSample> samples) {
    auto values = archive.statement("SELECT tenths, last_source FROM readings WHERE minute=?1");
    auto touch =
        archive.statement("UPDATE readings SET last_source=?3 WHERE minute=?1 AND tenths=?2");
    auto insert = archive.statement(
        "INSERT INTO readings(minute, tenths, first_source, last_source) VALUES(?1, ?2, ?3, ?3)");
    MergeCounts counts;
    for (const ArchivedSample& sample : samples) {
        values.reset();
        values.bind(1, sample.minute);
        bool minuteKnown = false;
        bool valueKnown = false;
        std::int64_t shown = 0;  // the value added last
        std::int64_t shownSource = 0;
        while (values.step()) {
            minuteKnown = true;
            valueKnown = valueKnown || values.integer(0) == sample.tenths;
            // The shown value is the one with the highest last_source, so the order of rows does
            // not matter. With 215 from source 3 and 218 from source 5, 218 is shown; a 215 from
            // source 6 then updates its old row and counts as conflicting.
            if (values.integer(1) >= shownSource) {
                shownSource = values.integer(1);
                shown = values.integer(0);
            }
        }
        // Touching moves only last_source, so a known value keeps the source that first brought
        // it.
        auto& write = valueKnown ? touch : insert;
        write.reset();
        write.bind(1, sample.minute).bind(2, std::int64_t{sample.tenths}).bind(3, sourceId);
        write.step();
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

}  // namespace kalorvis
