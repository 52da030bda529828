#pragma once

#include <span>
#include <string>

#include "report/report_reader.h"

namespace kalorvis {

// The two forms of the CSV export.
enum class CsvForm {
    // RFC 4180 for programs: UTF-8, every record ended by CR LF, the header
    // "time,temperature_c", then one record per sample such as
    // "2026-03-09T09:40,21.5": the local date and time in ISO 8601 without a
    // zone, the temperature with a full stop and its digits as the report
    // shows them ("-0.5", "0", "50").
    Standard,
    // For a spreadsheet in the Polish locale: a UTF-8 byte order mark, fields
    // separated by semicolons, CR LF, the header "Czas;Temperatura (°C)",
    // then records such as "2026-03-09 09:40;21,5" (a date and time and a
    // number with a decimal comma, as such a spreadsheet reads them).
    PolishSpreadsheet,
};

std::string csvText(std::span<const DatedSample> samples, CsvForm form = CsvForm::Standard);

// Writes the CSV of samples as the whole file at path; an existing file is
// replaced only once the new one is complete. Throws ReportFileError with the
// texts of the report files.
void saveCsvFile(const std::string& path, std::span<const DatedSample> samples,
                 CsvForm form = CsvForm::Standard);

}  // namespace kalorvis
