#pragma once

#include <string>

#include "device/recorder_events.h"

namespace kalorvis {

// Why a quiet download ended without its log, in Polish words: the archive
// window's status and the watch service's log say it alike. detail: the
// line's error in Polish words (lineFailureText), for a line error.
std::string quietFailureText(QuietDownloadFailure why, const std::string& detail);

}  // namespace kalorvis
