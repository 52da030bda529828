#pragma once

#include <string>

#include "archive/archive_types.h"

namespace kalorvis {

// "nowe: 12, te same: 387, w konflikcie: 0"
std::string mergeCountsText(const MergeCounts& counts);

}  // namespace kalorvis
