#include "archive/acknowledgement_match.h"

#include <algorithm>

namespace kalorvis {

namespace {

bool writtenBefore(const Acknowledgement* a, const Acknowledgement* b) {
    if (a->writtenAtUtc != b->writtenAtUtc) return a->writtenAtUtc < b->writtenAtUtc;
    return a->id < b->id;
}

// The minutes an entry was written for, end excluded; an entry without its
// end stands for its start minute alone.
WallMinute entryEnd(const Acknowledgement& entry) {
    return entry.excursionEnd && *entry.excursionEnd > entry.excursionStart
               ? *entry.excursionEnd
               : entry.excursionStart + 1;
}

}  // namespace

AcknowledgementMatch matchAcknowledgements(std::span<const ExcursionSpan> excursions,
                                           std::span<const Acknowledgement> entries) {
    AcknowledgementMatch match;
    match.ofExcursion.resize(excursions.size());
    std::vector<const Acknowledgement*> ordered;
    ordered.reserve(entries.size());
    for (const Acknowledgement& entry : entries) ordered.push_back(&entry);
    std::stable_sort(ordered.begin(), ordered.end(), writtenBefore);

    for (const Acknowledgement* entry : ordered) {
        const WallMinute from = entry->excursionStart;
        const WallMinute to = entryEnd(*entry);
        // Excursions never overlap, so their ends are in order too: the
        // first that ends after the entry's start, then on while they start
        // before its end.
        auto it = std::upper_bound(
            excursions.begin(), excursions.end(), from,
            [](WallMinute m, const ExcursionSpan& e) { return m < std::max(e.end, e.start + 1); });
        std::ptrdiff_t best = -1;
        WallMinute bestOverlap = 0;
        for (; it != excursions.end() && it->start < to; ++it) {
            if (it->above != entry->above) continue;
            const WallMinute overlap =
                std::min(to, std::max(it->end, it->start + 1)) - std::max(from, it->start);
            if (overlap > bestOverlap) {
                bestOverlap = overlap;
                best = it - excursions.begin();
            }
        }
        if (best >= 0)
            match.ofExcursion[static_cast<std::size_t>(best)].push_back(entry);
        else
            match.unmatched.push_back(entry);
    }
    return match;
}

const Acknowledgement* latestAcknowledgement(std::span<const Acknowledgement* const> entries) {
    const Acknowledgement* latest = nullptr;
    for (const Acknowledgement* entry : entries) {
        if (!latest || !writtenBefore(entry, latest)) latest = entry;
    }
    return latest;
}

bool acknowledgementTouches(const Acknowledgement& entry, WallMinute from, WallMinute to) {
    return entry.excursionStart <= to && entryEnd(entry) > from;
}

}  // namespace kalorvis
