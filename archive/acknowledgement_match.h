#pragma once

#include <span>
#include <vector>

#include "archive/archive_types.h"

namespace kalorvis {

// An excursion as its acknowledgements know it: the limit's side and its
// time, from its first sample outside to its end.
struct ExcursionSpan {
    WallMinute start = 0;
    WallMinute end = 0;
    bool above = true;
};

// Every acknowledgement of a list of excursions. An entry belongs to the
// excursion on its side whose time overlaps most the time the entry was
// written for (its excursion's start to end; an entry that kept no end, its
// start alone), the earlier one on a tie: so an entry stays with its
// excursion when a later import moves the start or the end, or the limits
// change. An entry overlapping none of them is unmatched, never dropped.
struct AcknowledgementMatch {
    // Per excursion, in the order given: its entries, oldest first.
    std::vector<std::vector<const Acknowledgement*>> ofExcursion;
    // Entries that belong to none of the excursions, oldest first.
    std::vector<const Acknowledgement*> unmatched;
};

// excursions in time order, none overlapping another (as found in samples).
// The result points into entries.
AcknowledgementMatch matchAcknowledgements(std::span<const ExcursionSpan> excursions,
                                           std::span<const Acknowledgement> entries);

// The entry that counts among one excursion's entries, or nullptr: the one
// written last (the later added on an equal time).
const Acknowledgement* latestAcknowledgement(std::span<const Acknowledgement* const> entries);

// Whether the time an entry was written for reaches into [from, to].
bool acknowledgementTouches(const Acknowledgement& entry, WallMinute from, WallMinute to);

}  // namespace kalorvis
