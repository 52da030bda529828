/*
 * Matches acknowledgements to excursions, then keeps the excursions and the leftover entries that
 * touch the period, with pointers into the caller's entries, which must outlive the listing.
 */
#include "watch/acknowledged_excursions.h"

#include <limits>

namespace kalorvis {

ExcursionListing listExcursions(std::span<const Excursion> excursions,
                                std::span<const Acknowledgement> entries, const Period& period) {
    const std::vector<ExcursionSpan> spans = spansOf(excursions);
    // Matched before the period filter: otherwise the entry of an excursion outside the period
    // would pass for an unmatched one.
    AcknowledgementMatch match = matchAcknowledgements(spans, entries);
    ExcursionListing listing;
    for (std::size_t i = 0; i < excursions.size(); ++i) {
        const Excursion& e = excursions[i];
        if (!excursionTouches(e, period)) continue;
        AcknowledgedExcursion row;
        row.excursion = e;
        row.entries = std::move(match.ofExcursion[i]);
        row.latest = latestAcknowledgement(row.entries);
        row.beyond = excursionBeyond(e, period);
        listing.excursions.push_back(std::move(row));
    }
    // An open end of the period becomes the type's limit, so it excludes no entry on that side.
    const WallMinute from = period.from.value_or(std::numeric_limits<WallMinute>::min());
    const WallMinute to = period.to.value_or(std::numeric_limits<WallMinute>::max());
    for (const Acknowledgement* entry : match.unmatched) {
        if (acknowledgementTouches(*entry, from, to)) listing.unmatched.push_back(entry);
    }
    return listing;
}

}  // namespace kalorvis
