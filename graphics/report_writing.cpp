#include "graphics/report_writing.h"

#include "report/atomic_file_writer.h"
#include "report/file_suffix.h"

namespace kalorvis {

ReportWritten writeReportPdf(const std::string& path, const ReportData& data) {
    ReportWritten written;
    written.path = withSuffixIfNone(path, "pdf");
    const ReportPdf pdf = renderReportPdf(data);
    if (!pdf.error.empty()) {
        written.error = pdf.error;
        return written;
    }
    switch (writeWholeFile(written.path, pdf.bytes)) {
        case WriteFailure::None:
            written.pages = pdf.pages;
            break;
        case WriteFailure::CannotCreate:
            written.error = "Nie można utworzyć pliku " + written.path + ".";
            break;
        case WriteFailure::ShortWrite:
            written.error = "Nie udało się zapisać całego pliku " + written.path +
                            " (czy dysk nie jest pełny?).";
            break;
    }
    return written;
}

}  // namespace kalorvis
