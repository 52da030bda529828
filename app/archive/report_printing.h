#pragma once

#include <QPageRanges>
#include <QPrinter>

#include "graphics/report_document.h"

namespace kalorvis {

// The pages the print dialog left chosen on printer: its range, or every
// page (empty) without one.
inline QPageRanges pagesChosen(const QPrinter& printer) {
    return printer.printRange() == QPrinter::PageRange ? printer.pageRanges() : QPageRanges();
}

// Prints the report on printer as the print dialog left it: the pages of
// its range (every page without one), each numbered as in the whole report.
// Returns the report's number of pages, 0 when the printer refused.
inline int printReport(QPrinter& printer, const ReportData& data) {
    return paintReport(printer, data, pagesChosen(printer));
}

}  // namespace kalorvis
