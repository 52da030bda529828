#pragma once

#include <string>
#include <vector>

#include "archive/analysis.h"
#include "archive/archive_types.h"
#include "model/wall_time.h"
#include "watch/excursions.h"
#include "watch/program_settings.h"

class QPagedPaintDevice;

namespace kalorvis {

// Everything the inspector's report shows, given as plain data so that the
// document needs no archive of its own (report_inputs.h gathers it from one).
struct ReportData {
    WallMinute from = 0;  // the period, both minutes included
    WallMinute to = 0;
    WallMinute madeAt = 0;  // the local wall clock when the report was made
    ProgramSettings settings;
    std::string port;
    std::vector<ArchivedSample> samples;  // the period's, time order
    std::vector<Conflict> conflicts;
    std::vector<Gap> gaps;
    std::vector<Excursion> excursions;
    std::vector<Acknowledgement> acknowledgements;  // every entry; the latest per excursion shows
    PeriodFigures figures;
    TimeOutside outside;
    std::vector<DayExtremes> days;
    std::string decimalSeparator = ",";
};

// The report as PDF bytes, or the Polish reason it could not be made (a
// period without samples). Needs a QGuiApplication (offscreen_gui.h).
struct ReportPdf {
    std::string bytes;
    std::string error;  // empty when bytes hold the document
    int pages = 0;
};
ReportPdf renderReportPdf(const ReportData& data);

// Draws the report onto a paged device already set to A4 portrait with the
// origin at the paper's corner (a QPdfWriter, or a QPrinter with full page),
// starting a new page as it needs. Returns the number of pages, 0 when the
// device refused the painter; data must hold samples.
int paintReport(QPagedPaintDevice& device, const ReportData& data);

// The latest acknowledgement of an excursion, or nullptr.
const Acknowledgement* latestAcknowledgement(const std::vector<Acknowledgement>& entries,
                                             const Excursion& excursion);

}  // namespace kalorvis
