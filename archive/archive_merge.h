#pragma once

#include <cstdint>
#include <span>

#include "archive/archive_impl.h"

namespace kalorvis {

// Merges one source's samples (in time order, no minute twice) into the
// readings, inside the caller's transaction: a new minute is added; the value
// the minute shows is the same sample (and becomes the latest); another value
// is a conflict kept beside the others. A value the minute had before but no
// longer shows counts as a conflict too: it becomes the shown value again
// without a new row, so conflicts are at least the rows beyond each minute's
// first (Archive::check).
MergeCounts mergeReadings(const ArchiveFile& archive, std::int64_t sourceId,
                          std::span<const ArchivedSample> samples);

}  // namespace kalorvis
