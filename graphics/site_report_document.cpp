/*
 * Lays out and paints one document for several rooms: a summary table, then each room's own
 * report. layOutSite builds the parts, using layOutSummary for the table and layOutReport for the
 * rooms. Counting and painting both start from it, so they agree on the same device, and rendering
 * to PDF goes through paintSiteReport. A site with exactly one room bypasses all this and is
 * handed to the single-room functions. Painting is deferred: the layout stores closures that draw
 * later.
 */
#include "graphics/site_report_document.h"

#include <QPagedPaintDevice>
#include <algorithm>

#include "graphics/report_layout.h"
#include "graphics/report_texts.h"
#include "model/terms.h"
#include "watch/acknowledged_excursions.h"

namespace kalorvis {

namespace {

using namespace report_layout;

// A room's excursions as its own pages list them, and how many of them have
// an acknowledgement that counts (the latest entry).
struct ExcursionCount {
    bool judged = false;  // limits set
    // Both counts stay 0 when judged is false, so a reader must test judged first to tell "no
    // excursions" from "not judged".
    std::size_t excursions = 0;
    std::size_t acknowledged = 0;
};

// Judges by the limits of the first room in the room's own settings, and lists over the room's own
// from and to, not the site's.
ExcursionCount countExcursions(const ReportData& data) {
    ExcursionCount count;
    count.judged = data.settings.firstRoom().limits.any();
    if (!count.judged) return count;
    const ExcursionListing listing =
        listExcursions(data.excursions, data.acknowledgements, Period{data.from, data.to});
    count.excursions = listing.excursions.size();
    // Counts rows, not entries: an excursion with three acknowledgements still adds one.
    count.acknowledged = static_cast<std::size_t>(
        std::count_if(listing.excursions.begin(), listing.excursions.end(),
                      [](const AcknowledgedExcursion& row) { return row.latest != nullptr; }));
    return count;
}

QString roomName(const SiteRoomReport& room) {
    // Serves both the table's cell and the name given to the room's pages, so an unnamed room
    // shows the same placeholder in both.
    return room.name.empty() ? kNone : q(room.name);
}

// The room's line: the same figures, by the same functions and texts, as its
// own pages give.
std::vector<QString> roomLine(const SiteRoomReport& room, int firstPage,
                              const std::string& separator) {
    const PeriodFigures& f = room.data.figures;
    // Without any temperature the lowest, the highest and the MKT mean nothing, so their cells
    // show the placeholder instead of a number that looks measured. Coverage has its own optional
    // and is tested by itself.
    const bool any = f.temperatures() > 0;
    const auto degrees = [&](std::int32_t tenths) {
        return any ? q(reportDegreesText(tenths, separator)) : kNone;
    };
    const ExcursionCount count = countExcursions(room.data);
    QString excursions = q(excursionsNotJudgedMark());
    if (count.judged) {
        // Three excursions, two of them acknowledged, give "3 (2)"; none at all gives "0 (0)",
        // unlike a room without limits.
        excursions = QStringLiteral("%1 (%2)").arg(count.excursions).arg(count.acknowledged);
    }
    // The order of these eight cells must stay that of the columns in layOutSummary.
    return {
        roomName(room),
        QString::number(qulonglong(f.samples)),
        f.coverageHundredths ? q(reportCoverageText(*f.coverageHundredths, separator)) : kNone,
        degrees(f.minTenths),
        degrees(f.maxTenths),
        any ? q(reportMktText(f.mktCelsius, separator)) : kNone,
        excursions,
        QString::number(firstPage),
    };
}

void addTitle(Flow& flow, const Page& page, const QString& title) {
    const QFont titleFont = reportFont(kTitlePt, true);
    // The 3 mm under the title are part of its block's height, so what follows keeps that
    // distance.
    const double titleHeight = page.textHeight(titleFont, page.width(), title) + page.mm(3);
    // Captured by value because the closure is kept in the flow and runs after this function's
    // locals are gone.
    flow.place(titleHeight, [=](QPainter& p, double top) {
        p.setFont(titleFont);
        p.drawText(QRectF(page.left(), top, page.width(), titleHeight), Qt::AlignLeft, title);
    });
}

// A paragraph of plain text over the line's width.
void addParagraph(Flow& flow, const Page& page, const QString& text) {
    const QFont font = reportFont(kTextPt);
    const QStringList lines = page.wrap(font, page.width(), text);
    const double lineHeight = page.lineHeight(font);
    LineBlock block;
    block.lines = lines.size();
    block.lineHeight = lineHeight;
    // Given a range of lines, returns the painting of just that range, so the text is wrapped once
    // and can still be drawn in pieces. Both closures copy what they use, as they outlive this
    // call.
    block.piece = [=](qsizetype first, qsizetype last, double) -> Painting {
        return [=](QPainter& p, double top) {
            drawLines(p, font, page.left(), top, page.width(), lineHeight, lines, first, last);
        };
    };
    placeLines(flow, block, 0, 0, [] {});
}

// The first page: the site, the period, and a line per room.
Flow layOutSummary(const Page& page, const SiteReportData& site,
                   const std::vector<int>& firstPages) {
    Flow flow(page.mm(kMarginMm), page.mm(kPageHeightMm - kBottomMarginMm));
    addTitle(flow, page, QStringLiteral("Raport temperatur"));
    addPairs(flow, page,
             {
                 {QStringLiteral("Miejsce:"), site.siteName.empty() ? kNone : q(site.siteName)},
                 {QStringLiteral("Pomieszczenia:"), QString::number(qulonglong(site.rooms.size()))},
                 {QStringLiteral("Okres:"), q(reportPeriodText(site.from, site.to))},
                 {QStringLiteral("Sporządzono:"), q(reportMinuteText(site.madeAt))},
             },
             45);
    if (!site.settingsProblems.empty()) {
        // Joined by line breaks into one value, so the title stands once beside all the problems.
        QStringList problems;
        for (const std::string& problem : site.settingsProblems) problems << q(problem);
        addPairs(flow, page, {{q(settingsProblemsTitle()), problems.join(QLatin1Char('\n'))}}, 45);
    }
    flow.gap(page.mm(kSectionGapMm));

    // The widths add up to 180, so widening one column means narrowing another to keep the table's
    // width.
    const std::vector<Column> columns = {
        {QStringLiteral("Pomieszczenie"), 42},
        {QStringLiteral("Pomiarów"), 18, Qt::AlignRight},
        {QStringLiteral("Pokrycie"), 17, Qt::AlignRight},
        {label(terms::kLowest).chopped(1), 19, Qt::AlignRight},
        {label(terms::kHighest).chopped(1), 23, Qt::AlignRight},
        {QStringLiteral("MKT"), 19, Qt::AlignRight},
        {QStringLiteral("Przekroczenia\n(potwierdzone)"), 29, Qt::AlignRight},
        {QStringLiteral("Strona"), 13, Qt::AlignRight},
    };
    std::vector<std::vector<QString>> rows;
    rows.reserve(site.rooms.size());
    // firstPages must hold a number for each room, in the same order; the index is not checked.
    for (std::size_t r = 0; r < site.rooms.size(); ++r) {
        rows.push_back(roomLine(site.rooms[r], firstPages[r], site.decimalSeparator));
    }
    addTable(flow, page, QStringLiteral("Pomieszczenia"), columns, rows);
    flow.gap(page.mm(kSectionGapMm));
    addParagraph(flow, page,
                 QStringLiteral("Przekroczenia liczone według granic każdego pomieszczenia, w "
                                "nawiasie te z potwierdzeniem. Każde pomieszczenie ma dalej własne "
                                "strony, od podanej: wykres, wartości okresu z czasem pomiarów "
                                "skrajnych, przekroczenia z potwierdzeniami, przerwy, dzienne "
                                "minimum i maksimum oraz miejsce na podpis."));
    return flow;
}

// The site's document: the first page(s), then every room's own pages.
std::vector<Part> layOutSite(const Page& page, const SiteReportData& site) {
    // Element 0 is kept for the summary and filled last, because its table needs the length of
    // each room's part. The rooms follow from element 1, while counts starts with the first room
    // at 0.
    std::vector<Part> parts(1);
    std::vector<int> counts;
    for (const SiteRoomReport& room : site.rooms) {
        parts.push_back({layOutReport(page, room.data).pages(), roomName(room)});
        counts.push_back(static_cast<int>(parts.back().pages.size()));
    }
    // The first pages' length does not hang on the page numbers they give
    // (short numbers in a column of their own): laid out once to count them.
    const auto firstPagesAfter = [&](int summaryPages) {
        std::vector<int> first;
        // With a one-page summary and rooms of 3 and 2 pages the rooms start on pages 2 and 5;
        // with a two-page summary, on 3 and 6.
        int next = summaryPages + 1;
        for (const int count : counts) {
            first.push_back(next);
            next += count;
        }
        return first;
    };
    // A trial layout that assumes one summary page; only its page count is used.
    const int summaryPages =
        static_cast<int>(layOutSummary(page, site, firstPagesAfter(1)).pages().size());
    // Laid out again with the real count. The printed numbers are right only while both layouts
    // have the same length, so a page number must never be able to change the height of a row.
    parts.front().pages = layOutSummary(page, site, firstPagesAfter(summaryPages)).pages();
    return parts;
}

}  // namespace

bool siteHasSamples(const SiteReportData& site) {
    // False for a site without rooms too, which makes renderSiteReportPdf return an error for it.
    return std::any_of(site.rooms.begin(), site.rooms.end(),
                       [](const SiteRoomReport& room) { return !room.data.samples.empty(); });
}

int siteReportPageCount(QPagedPaintDevice& device, const SiteReportData& site) {
    // This shortcut must stay the same here, in paintSiteReport and in renderSiteReportPdf, or the
    // count would not match the pages painted.
    if (site.rooms.size() == 1) return reportPageCount(device, site.rooms.front().data);
    int count = 0;
    // Lays out the whole document just to count it, so it costs as much layout work as painting
    // does. The page comes from the device, so the count holds for that device.
    for (const Part& part : layOutSite(pageOf(device), site))
        count += static_cast<int>(part.pages.size());
    return count;
}

int paintSiteReport(QPagedPaintDevice& device, const SiteReportData& site,
                    const QPageRanges& only) {
    if (site.rooms.size() == 1) return paintReport(device, site.rooms.front().data, only);
    const Page page = pageOf(device);
    return paintPages(device, page, layOutSite(page, site), q(reportPeriodText(site.from, site.to)),
                      only);
}

ReportPdf renderSiteReportPdf(const SiteReportData& site) {
    if (site.rooms.size() == 1) return renderReportPdf(site.rooms.front().data);
    ReportPdf result;
    // One room with samples is enough to go on; the others then still get their line and pages.
    if (!siteHasSamples(site)) {
        result.error = reportNoSamplesMessage(site.from, site.to);
        return result;
    }
    result.bytes = pdfOf(
        QStringLiteral("Raport temperatur ") + q(reportPeriodText(site.from, site.to)),
        [&](QPagedPaintDevice& device) { return paintSiteReport(device, site); }, result.pages);
    return result;
}

}  // namespace kalorvis
