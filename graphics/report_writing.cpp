/*
 * Turns a rendered PDF into a file and a result the caller can show. Both public functions render
 * first and hand the bytes to writePdf, which alone touches the disk.
 */
#include "graphics/report_writing.h"

#include <cerrno>

#include "report/atomic_file_writer.h"
#include "report/file_failure_text.h"
#include "report/file_suffix.h"

namespace kalorvis {

namespace {

ReportWritten writePdf(const std::string& path, const ReportPdf& pdf) {
    ReportWritten written;
    written.path = outputFileName(path, "pdf");
    // A rendering error returns before anything is written; path is already set and pages stays 0.
    if (!pdf.error.empty()) {
        written.error = pdf.error;
        return written;
    }
    const WriteFailure failure = writeWholeFile(written.path, pdf.bytes);
    // Read straight after the write, since later calls, even building a string, may change errno.
    const int error = errno;  // why, when it failed
    if (failure == WriteFailure::None) {
        written.pages = pdf.pages;
    } else {
        const UserError why = writeFailureError(written.path, failure, error);
        written.error = why.what();
        written.explanation = why.explanation();
    }
    return written;
}

}  // namespace

ReportWritten writeReportPdf(const std::string& path, const ReportData& data) {
    return writePdf(path, renderReportPdf(data));
}

ReportWritten writeSiteReportPdf(const std::string& path, const SiteReportData& site) {
    return writePdf(path, renderSiteReportPdf(site));
}

}  // namespace kalorvis
