/*
 * Joins the three counts of a merge into one line of Polish text.
 */
#include "cli/merge_counts_text.h"

namespace kalorvis {

std::string mergeCountsText(const MergeCounts& counts) {
    return "nowe: " + std::to_string(counts.added) + ", te same: " + std::to_string(counts.same) +
           ", w konflikcie: " + std::to_string(counts.conflicting);
}

}  // namespace kalorvis
