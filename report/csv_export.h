#pragma once

#include <span>
#include <string>

#include "report/report_reader.h"

namespace kalorvis {

// A log as CSV for spreadsheets (RFC 4180): UTF-8, every record ended by
// CR LF, the header "time,temperature_c", then one record per sample such as
// "2026-03-09T09:40,21.5": the local date and time in ISO 8601 without a
// zone, the temperature with a full stop and its digits as the report shows
// them ("-0.5", "0", "50").
std::string csvText(std::span<const DatedSample> samples);

// Writes the CSV of samples as the whole file at path; an existing file is
// replaced only once the new one is complete. Throws ReportFileError with the
// texts of the report files.
void saveCsvFile(const std::string& path, std::span<const DatedSample> samples);

}  // namespace kalorvis
