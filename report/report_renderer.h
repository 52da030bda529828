#pragma once

#include <string>
#include <vector>

#include "model/device_state.h"
#include "platform/clock.h"
#include "platform/locale_info.h"

namespace kalorvis {

// The month names of the report's start line, indexed by the month number
// 1..12 (entry 0 is an unused empty text).
extern const std::vector<std::string> MonthNames;

// Renders the report of the downloaded log held in state: nine header lines
// and one row per sample, entries 1 to SampleEnd - 1. Steps LogHour and
// LogMinute from row to row and leaves SampleIndex equal to SampleEnd, as the
// pane's renderer always did. now is the download's local date and time.
// Lines are UTF-8 without line breaks.
std::vector<std::string> RenderLogReport(DeviceState& state, const LocalDateTime& now,
                                         const LocaleInfo& locale);

}  // namespace kalorvis
