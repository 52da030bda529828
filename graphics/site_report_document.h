#pragma once

#include <QPageRanges>
#include <string>
#include <vector>

#include "graphics/report_document.h"
#include "model/wall_time.h"

class QPagedPaintDevice;

namespace kalorvis {

// One room of a site's report: the name it is shown by and its report's
// data, as the room's own report would have it.
struct SiteRoomReport {
    std::string name;
    ReportData data;
};

// Every room of a site over one period (report_inputs.h gathers it).
struct SiteReportData {
    WallMinute from = 0;  // the period, both minutes included
    WallMinute to = 0;
    WallMinute madeAt = 0;
    std::string siteName;
    std::vector<SiteRoomReport> rooms;  // in the settings' order
    std::string decimalSeparator = ",";
    std::vector<std::string> settingsProblems;
};

// The site's report: a first page with one line per room (samples, coverage,
// lowest, highest, MKT, excursions, how many of them acknowledged, the page
// its own part starts on), then each room's report as on its own, each from
// a new page, the pages numbered through the whole document, a room's pages
// naming it in their footer. A room without a sample in the period has its
// line and its pages with the figures left empty. With one room it is that
// room's report and nothing else. No sample in any room: no document, the
// reason in error. Needs a QGuiApplication (offscreen_gui.h).
ReportPdf renderSiteReportPdf(const SiteReportData& site);

// As paintReport, for the site's report (A4 portrait device, origin at the
// paper's corner; only the pages in `only`, numbered as in the whole).
// Returns the number of pages, 0 when the device refused the painter.
int paintSiteReport(QPagedPaintDevice& device, const SiteReportData& site,
                    const QPageRanges& only = {});

// The number of pages paintSiteReport gives on device, without drawing.
int siteReportPageCount(QPagedPaintDevice& device, const SiteReportData& site);

// Whether the site holds a sample in the period in any room.
bool siteHasSamples(const SiteReportData& site);

}  // namespace kalorvis
