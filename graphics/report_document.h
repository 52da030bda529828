#pragma once

#include <QPageRanges>
#include <optional>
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
    // The excursions touching the period, whole (watch/excursions.h,
    // excursionsOfPeriod): they may start before it or end after it.
    std::vector<Excursion> excursions;
    // Every entry: each excursion's latest shows, entries for a time within
    // the period that belong to no excursion are listed as such.
    std::vector<Acknowledgement> acknowledgements;
    PeriodFigures figures;
    // The share of the figures' span a live watch covered
    // (liveWatchHundredths); absent where nothing of the period is known.
    std::optional<std::int64_t> liveWatchHundredths;
    TimeOutside outside;
    std::vector<DayExtremes> days;
    std::string decimalSeparator = ",";
    // What was wrong with the settings file (unreadable, bad values): said
    // on the page, since the limits and names shown then are the defaults.
    std::vector<std::string> settingsProblems;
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
// starting a new page as it needs. Only the pages in `only` are drawn (all of
// them when it is empty), each numbered as in the whole report. Returns the
// report's number of pages, 0 when the device refused the painter; data must
// hold samples.
int paintReport(QPagedPaintDevice& device, const ReportData& data, const QPageRanges& only = {});

// The number of pages paintReport gives on device, without drawing.
int reportPageCount(QPagedPaintDevice& device, const ReportData& data);

}  // namespace kalorvis
