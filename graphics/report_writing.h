#pragma once

#include <string>

#include "graphics/report_document.h"
#include "graphics/site_report_document.h"

namespace kalorvis {

// The outcome of saving a report: where it went, or why not (Polish).
struct ReportWritten {
    std::string path;         // the name written: outputFileName(path, "pdf")
    std::string error;        // empty on success
    std::string explanation;  // why, where known (errno's reason)
    int pages = 0;
};

// Renders the report in memory and only then writes the file whole, the safe
// way: a failed write leaves an existing file as it was. A period without
// samples writes nothing.
ReportWritten writeReportPdf(const std::string& path, const ReportData& data);
// The same for the site's report (with one room: that room's report).
ReportWritten writeSiteReportPdf(const std::string& path, const SiteReportData& site);

}  // namespace kalorvis
