#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "archive/archive.h"

namespace kalorvis {

// The samples of a log transfer on the wall clock: the start date's year as
// the report finds it (the download's, or the year before when the start date
// lies after the download's date), then ten minutes a sample. Nothing when
// the start is not a real date and time of day.
std::optional<std::vector<ArchivedSample>> datedTransferSamples(const LogTransfer& transfer,
                                                                const DownloadContext& context);

// The dated rows of a saved report file (Windows-1250 bytes, read as the
// report pane opens them), in tenths rounded half away from zero.
std::vector<ArchivedSample> reportFileSamples(std::string_view fileBytes);

}  // namespace kalorvis
