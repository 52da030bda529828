#pragma once

#include <cstdint>
#include <span>

#include "archive/archive_impl.h"

namespace kalorvis {

// Merges one source's samples (in time order, no minute twice) into the
// readings, inside the caller's transaction: a new minute is added, a value
// the minute already has is the same sample (and becomes the latest), another
// value is a conflict kept beside the others.
MergeCounts mergeReadings(const ArchiveFile& archive, std::int64_t sourceId,
                          std::span<const ArchivedSample> samples);

}  // namespace kalorvis
