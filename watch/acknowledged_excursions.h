#pragma once

#include <span>
#include <vector>

#include "archive/archive_types.h"
#include "watch/excursions.h"

namespace kalorvis {

// An excursion as the lists show it: with its acknowledgements (oldest
// first), the one that counts, and what of it lies beyond the period shown.
struct AcknowledgedExcursion {
    Excursion excursion;
    std::vector<const Acknowledgement*> entries;
    const Acknowledgement* latest = nullptr;  // nullptr: not acknowledged
    BeyondPeriod beyond;
    // The entry that counts corrects earlier ones.
    bool corrected() const { return entries.size() > 1; }
};

// What the window, `kalorvis-archive excursions` and the report list for a
// period: the excursions with a sample outside within it, each with its
// acknowledgements, and the acknowledgements written for a time within it
// that belong to none of the excursions (archive/acknowledgement_match.h),
// listed as such. excursions in time order, as found in samples; may reach
// beyond the period (they are matched all, shown where they touch it). The
// result points into entries.
struct ExcursionListing {
    std::vector<AcknowledgedExcursion> excursions;
    std::vector<const Acknowledgement*> unmatched;  // oldest first
};
ExcursionListing listExcursions(std::span<const Excursion> excursions,
                                std::span<const Acknowledgement> entries, const Period& period);

}  // namespace kalorvis
