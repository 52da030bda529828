/*
 * Lays a period's temperature report out as blocks on a Flow and turns the finished pages into a
 * page count, a painting or a PDF. layOutReport fixes the printed order: each section builds its
 * texts, measures or tabulates them and adds itself to the flow. Blocks placed directly carry a
 * callback that draws only once a painter is there, so what it needs is captured at layout time.
 * The chart's callback holds the ReportData by reference, so the data must outlive the flow and
 * its pages. Counting and painting both go through layOutReport.
 */
#include "graphics/report_document.h"

#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <memory>

#include "graphics/report_layout.h"
#include "graphics/report_texts.h"
#include "graphics/temperature_chart.h"
#include "model/terms.h"
#include "model/wall_time.h"
#include "report/chart_data.h"
#include "watch/acknowledged_excursions.h"
#include "watch/live_excursions.h"

namespace kalorvis {

namespace {

using namespace report_layout;

// Builds one line from the limits that are set: both give "od ... do ...", a single one gives just
// its half. The delay follows in either case.
QString limitsText(const Limits& limits, std::string_view separator) {
    if (!limits.any()) return QStringLiteral("nie ustawiono");
    std::string text;
    if (limits.lowerTenths) text += "od " + reportDegreesText(*limits.lowerTenths, separator);
    if (limits.upperTenths) {
        // The space belongs between the two halves only; with an upper limit alone the text starts
        // with "do".
        if (!text.empty()) text += ' ';
        text += "do " + reportDegreesText(*limits.upperTenths, separator);
    }
    text += " (przekroczenie liczone po " + std::to_string(limits.delayMinutes) + " min)";
    return q(text);
}

// The chart's content: the period's samples (an error value is no point on
// it), gaps, conflicts, excursions and the limits.
ChartContent chartContentOf(const ReportData& data) {
    ChartContent content;
    // The error values left out here still reach the reader through addOutOfRange.
    content.samples = temperaturesOnly(data.samples);
    // The chart takes data.gaps, while addGaps lists data.figures.gaps: two separate fields, so a
    // change to one does not reach the other section.
    content.gaps = data.gaps;
    // Only the minute of a conflict goes to the chart; the differing values are spelled out by
    // addConflicts.
    content.conflictMinutes.reserve(data.conflicts.size());
    for (const Conflict& conflict : data.conflicts)
        content.conflictMinutes.push_back(conflict.minute);
    content.excursions = data.excursions;
    content.limits = data.settings.firstRoom().limits;
    content.decimalSeparator = data.decimalSeparator;
    return content;
}

// The chart of the period with the limits as a band, excursions and gaps
// hatched, and beneath it the key to its marks.
void addChart(Flow& flow, const Page& page, const ReportData& data) {
    // Shared and const, so copying the callback below copies a pointer and not the samples, and
    // the key is measured on the same content that is drawn later.
    auto content = std::make_shared<const ChartContent>(chartContentOf(data));
    const QFont font = reportFont(kTextPt);
    const QFont legendFont = reportFont(kTablePt);
    const double chartHeight = page.mm(kChartHeightMm);
    // Measured with the font and width the callback draws with; changing either in one place only
    // would make the reserved height wrong.
    const double legendHeight =
        chartLegendHeight(QFontMetricsF(legendFont, page.device), page.width(), *content);
    // A chart without a key reserves no gap for one, so the block is then exactly chartHeight
    // high.
    const double legendGap = legendHeight > 0 ? page.mm(1.5) : 0;
    // Page, fonts and heights are copied, since this function has returned by the time the
    // callback draws. data is held by reference and read for the period's bounds, so it must still
    // exist then.
    flow.place(chartHeight + legendGap + legendHeight, [=, &data](QPainter& p, double top) {
        // Paired with the restore below, so that the fonts set here do not carry over into the
        // blocks drawn after the chart.
        p.save();
        p.setFont(font);
        drawTemperatureChart(p, QRectF(page.left(), top, page.width(), chartHeight), *content,
                             data.from, data.to, ChartMedium::Print);
        p.setFont(legendFont);
        drawChartLegend(
            p, QRectF(page.left(), top + chartHeight + legendGap, page.width(), legendHeight),
            *content, ChartMedium::Print);
        p.restore();
    });
}

// Puts the title and the pairs that identify the report at the top. The limits are stated here
// because the excursions further down are judged by them.
void addHeader(Flow& flow, const Page& page, const ReportData& data) {
    const QFont titleFont = reportFont(kTitlePt, true);
    const QString title = QStringLiteral("Raport temperatur");
    // The extra 3 mm are the space beneath the title; they are part of the block, so no separate
    // gap follows.
    const double titleHeight = page.textHeight(titleFont, page.width(), title) + page.mm(3);
    flow.place(titleHeight, [=](QPainter& p, double top) {
        p.setFont(titleFont);
        p.drawText(QRectF(page.left(), top, page.width(), titleHeight), Qt::AlignLeft, title);
    });
    const std::string& sep = data.decimalSeparator;
    // The same rule as orNoneText, which is declared further down and cannot be used here.
    const auto orNone = [](const std::string& text) { return text.empty() ? kNone : q(text); };
    addPairs(flow, page,
             {
                 {QStringLiteral("Miejsce:"), orNone(data.settings.siteName)},
                 {QStringLiteral("Pomieszczenie:"), orNone(data.settings.firstRoom().name)},
                 {QStringLiteral("Rejestrator (port):"), orNone(data.port)},
                 {QStringLiteral("Okres:"), q(reportPeriodText(data.from, data.to))},
                 {QStringLiteral("Sporządzono:"), q(reportMinuteText(data.madeAt))},
                 {QStringLiteral("Granice:"), limitsText(data.settings.firstRoom().limits, sep)},
             },
             45);
    // The row exists only when the settings had problems; they share one label, one problem to a
    // line.
    if (!data.settingsProblems.empty()) {
        QStringList problems;
        for (const std::string& problem : data.settingsProblems) problems << q(problem);
        addPairs(flow, page, {{q(settingsProblemsTitle()), problems.join(QLatin1Char('\n'))}}, 45);
    }
}

void addFigures(Flow& flow, const Page& page, const ReportData& data) {
    const PeriodFigures& f = data.figures;
    const std::string& sep = data.decimalSeparator;
    const Limits& limits = data.settings.firstRoom().limits;
    // Without a single temperature the extremes, the mean and the MKT have nothing to stand on.
    // They then print kNone, as their stored numbers would look like measurements.
    const bool any = f.temperatures() > 0;
    // Joins an extreme with the minute it occurred, or gives kNone for both when there were no
    // temperatures.
    const auto at = [any](std::int32_t tenths, WallMinute minute, const std::string& separator) {
        if (!any) return kNone;
        return q(reportDegreesText(tenths, separator) + " (" + reportMinuteText(minute) + ")");
    };
    // Stands in for a duration when the limit is not set: zero minutes would claim that the
    // temperature never went beyond it.
    const QString noLimit = QStringLiteral("\u2014 (granica nie ustawiona)");
    std::vector<std::pair<QString, QString>> pairs = {
        {QStringLiteral("Liczba pomiarów:"), QString::number(qulonglong(f.samples))},
        {QStringLiteral("Pierwszy pomiar:"), f.first ? q(reportMinuteText(*f.first)) : kNone},
        {QStringLiteral("Ostatni pomiar:"), f.last ? q(reportMinuteText(*f.last)) : kNone},
    };
    // Shown only when the figures stop short of the period: with data.to at 24:00 and the span
    // ending at 14:00 the row says 14:00; with both at 24:00 there is no row.
    if (!f.span.empty() && f.span.to < data.to) {
        pairs.push_back({label(kCountedUntilLabel), q(reportMinuteText(f.span.to))});
    }
    // Appended after the optional row above, which keeps it next to the first and last sample.
    // Coverage and live watch may be absent and then print kNone, not zero. The counts of gaps,
    // values out of range and conflicts are printed even when zero.
    pairs.insert(
        pairs.end(),
        {
            {QStringLiteral("Pokrycie:"),
             f.coverageHundredths ? q(reportCoverageText(*f.coverageHundredths, sep)) : kNone},
            {label(kLiveWatchLabel), data.liveWatchHundredths
                                         ? q(liveWatchShareText(*data.liveWatchHundredths, sep))
                                         : kNone},
            {QStringLiteral("Przerwy (ponad 10 min):"), QString::number(qulonglong(f.gaps.size()))},
            {label(kOutOfRangeLabel), QString::number(qulonglong(f.outOfRange.size()))},
            {label(kConflictsLabel), QString::number(qulonglong(data.conflicts.size()))},
            {label(terms::kHighest), at(f.maxTenths, f.maxAt, sep)},
            {label(terms::kLowest), at(f.minTenths, f.minAt, sep)},
            {label(terms::kMean), any ? q(reportDegreesText(f.meanTenths, sep)) : kNone},
            {QStringLiteral("Średnia temperatura kinetyczna (MKT):"),
             any ? q(reportMktText(f.mktCelsius, sep)) : kNone},
            {QStringLiteral("Czas powyżej górnej granicy:"),
             limits.upperTenths ? q(reportDurationText(data.outside.aboveMinutes)) : noLimit},
            {QStringLiteral("Czas poniżej dolnej granicy:"),
             limits.lowerTenths ? q(reportDurationText(data.outside.belowMinutes)) : noLimit},
        });
    addHeading(flow, page, QStringLiteral("Wartości okresu"), 30);
    addPairs(flow, page, pairs, 85);
}

// Where samples are missing: each gap with its bounds and length.
void addGaps(Flow& flow, const Page& page, const ReportData& data) {
    const QString title = QStringLiteral("Przerwy w pomiarach");
    // Having no gaps is a finding and is said in words; conflicts and values out of range leave
    // their section out instead.
    if (data.figures.gaps.empty()) {
        addHeading(flow, page, title, 6);
        addPairs(flow, page, {{QStringLiteral("Brak przerw"), QString()}}, 100);
        return;
    }
    const std::vector<Column> columns = {
        {QStringLiteral("Od"), 60},
        {QStringLiteral("Do"), 80},
        {QStringLiteral("Długość"), 40, Qt::AlignRight},
    };
    std::vector<std::vector<QString>> rows;
    rows.reserve(data.figures.gaps.size());
    for (const Gap& gap : data.figures.gaps) {
        const QString from = gap.fromSpanStart ? QStringLiteral(" (początek okresu)") : QString();
        QString to;
        // Two meanings of an open end: with data.to at 24:00, a gap up to 14:00 is marked as not
        // yet known beyond that, and one up to 24:00 as reaching the period's end.
        if (gap.toSpanEnd) {
            to = gap.firstAfter < data.to ? QStringLiteral(" (dalej jeszcze nieznane)")
                                          : QStringLiteral(" (koniec okresu)");
        }
        rows.push_back({q(reportMinuteText(gap.lastBefore)) + from,
                        q(reportMinuteText(gap.firstAfter)) + to,
                        q(reportDurationText(gap.minutes()))});
    }
    addTable(flow, page, title, columns, rows);
}

// The minutes whose sources disagree: every value, the one shown last.
void addConflicts(Flow& flow, const Page& page, const ReportData& data) {
    // Returns before anything is placed, the closing gap included, so a report without conflicts
    // has no doubled space here.
    if (data.conflicts.empty()) return;
    const std::string& sep = data.decimalSeparator;
    const std::vector<Column> columns = {
        {QStringLiteral("Minuta"), 35},
        {QStringLiteral("Wartości źródeł (od najwcześniej dodanej)"), 110},
        {QStringLiteral("Pokazana"), 35, Qt::AlignRight},
    };
    std::vector<std::vector<QString>> rows;
    rows.reserve(data.conflicts.size());
    for (const Conflict& conflict : data.conflicts) {
        QStringList values;
        for (const ConflictValue& value : conflict.values) {
            values << q(reportDegreesText(value.tenths, sep) + " (" + value.sourceName + ")");
        }
        // The shown value is the last in the list, so the order of conflict.values matters. The
        // empty check is needed because back() on an empty vector is undefined.
        rows.push_back({q(reportMinuteText(conflict.minute)), values.join(QStringLiteral("; ")),
                        conflict.values.empty()
                            ? kNone
                            : q(reportDegreesText(conflict.values.back().tenths, sep))});
    }
    // The label also serves the row in addFigures; chopped(1) drops its last character for use as
    // a title.
    addTable(flow, page, label(kConflictsLabel).chopped(1), columns, rows);
    // Added here and not in layOutReport, because only this function knows whether the table was
    // printed.
    flow.gap(page.mm(kSectionGapMm));
}

// Values the recorder logged outside the sensor's range: kept, not figures.
void addOutOfRange(Flow& flow, const Page& page, const ReportData& data) {
    // The count stands in addFigures even when it is zero; this table and its gap appear only when
    // there are values to list.
    if (data.figures.outOfRange.empty()) return;
    const std::vector<Column> columns = {
        {QStringLiteral("Czas"), 50},
        {QStringLiteral("Wartość zapisana przez rejestrator"), 70, Qt::AlignRight},
    };
    std::vector<std::vector<QString>> rows;
    rows.reserve(data.figures.outOfRange.size());
    for (const ArchivedSample& s : data.figures.outOfRange) {
        rows.push_back(
            {q(reportMinuteText(s.minute)), q(reportDegreesText(s.tenths, data.decimalSeparator))});
    }
    addTable(flow, page, label(kOutOfRangeLabel).chopped(1), columns, rows);
    flow.gap(page.mm(kSectionGapMm));
}

// The sign put before the limit that was crossed: an excursion above 8 degrees reads "> " and then
// the limit, one below 2 degrees "< ".
QString sideText(bool above) {
    return above ? QStringLiteral("> ") : QStringLiteral("< ");
}

QString orNoneText(const std::string& text) {
    return text.empty() ? kNone : q(text);
}

// Who wrote an entry and when.
QString writtenText(const Acknowledgement& entry) {
    // The entry is stored in UTC and converted to local time here, before it is printed as a
    // minute like the report's other times.
    return q(entry.initials) + QStringLiteral("\n") +
           q(reportMinuteText(localMinuteOfUtc(entry.writtenAtUtc)));
}

// Lists the acknowledgements that listExcursions could not pair with an excursion, so that what
// somebody signed does not vanish from the report.
void addUnmatched(Flow& flow, const Page& page, const ReportData& data,
                  const std::vector<const Acknowledgement*>& unmatched) {
    const std::string& sep = data.decimalSeparator;
    // The widths add up to 180, as in the tables of gaps, conflicts and excursions; widening one
    // column calls for narrowing another to keep them equal.
    const std::vector<Column> columns = {
        {QStringLiteral("Początek"), 22},  {QStringLiteral("Koniec"), 22},
        {QStringLiteral("Strona"), 12},    {QStringLiteral("Potwierdził(a)"), 26},
        {QStringLiteral("Komentarz"), 32}, {QStringLiteral("Działanie"), 32},
        {QStringLiteral("Granice"), 34},
    };
    std::vector<std::vector<QString>> rows;
    for (const Acknowledgement* a : unmatched) {
        // The limits come from the entry itself, not from the current settings. An entry without
        // an end of the excursion prints kNone there.
        rows.push_back({
            q(reportMinuteText(a->excursionStart)),
            a->excursionEnd ? q(reportMinuteText(*a->excursionEnd)) : kNone,
            a->above ? QStringLiteral("powyżej") : QStringLiteral("poniżej"),
            writtenText(*a),
            orNoneText(a->comment),
            orNoneText(a->action),
            q(acknowledgementLimitsText(*a, sep)),
        });
    }
    // Sets this table off from the excursions just above; the space after it comes from
    // layOutReport.
    flow.gap(page.mm(kSectionGapMm));
    addTable(flow, page, q(unmatchedAcknowledgementsTitle()), columns, rows);
}

// Has three outcomes: no limits set, limits without excursions, and a table of excursions. In the
// last two a table of unmatched acknowledgements may follow.
void addExcursions(Flow& flow, const Page& page, const ReportData& data) {
    const QString title = QStringLiteral("Przekroczenia granic");
    const std::string& sep = data.decimalSeparator;
    if (!data.settings.firstRoom().limits.any()) {
        // Nothing was judged: never "no excursions".
        addHeading(flow, page, title, 6);
        addPairs(flow, page, {{q(excursionsNotJudgedText()), QString()}}, 170);
        // Leaves before the acknowledgements are looked at, so without limits none of them is
        // listed either.
        return;
    }
    const ExcursionListing listing =
        listExcursions(data.excursions, data.acknowledgements, Period{data.from, data.to});
    if (listing.excursions.empty()) {
        addHeading(flow, page, title, 6);
        addPairs(flow, page, {{QStringLiteral("Brak przekroczeń"), QString()}}, 100);
    } else {
        const std::vector<Column> columns = {
            {QStringLiteral("Początek"), 22},  {QStringLiteral("Koniec"), 22},
            {QStringLiteral("Czas"), 15},      {QStringLiteral("Skrajna"), 15, Qt::AlignRight},
            {QStringLiteral("Granica"), 16},   {QStringLiteral("Potwierdził(a)"), 26},
            {QStringLiteral("Komentarz"), 32}, {QStringLiteral("Działanie"), 32},
        };
        const QString beyond =
            QStringLiteral("\n(") + q(excursionBeyondPeriodMark()) + QStringLiteral(")");
        std::vector<std::vector<QString>> rows;
        for (const AcknowledgedExcursion& row : listing.excursions) {
            const Excursion& e = row.excursion;
            const Acknowledgement* ack = row.latest;
            // These stay as they are for an excursion nobody has acknowledged, where row.latest is
            // null.
            QString who = kNone, comment = kNone, action = kNone;
            if (ack) {
                who = writtenText(*ack);
                // Only the latest entry is printed in full. With three entries its initials,
                // comment and action are shown, and the mark is made from the number 3.
                if (row.corrected())
                    who +=
                        QStringLiteral("\n") + q(acknowledgementCorrectedMark(row.entries.size()));
                comment = orNoneText(ack->comment);
                action = orNoneText(ack->action);
            }
            // The start cell can carry two marks, each on its own line: beginning before the
            // period, and known from the live watch only. The limit printed is the excursion's
            // own, not the one in the settings.
            rows.push_back({
                q(reportMinuteText(e.start)) + (row.beyond.before ? beyond : QString()) +
                    (e.liveOnly ? QStringLiteral("\n(") + q(kLiveOnlyMark) + QStringLiteral(")")
                                : QString()),
                q(reportMinuteText(e.end)) + (row.beyond.after ? beyond : QString()),
                q(reportDurationText(e.minutes)),
                q(reportDegreesText(e.extremeTenths, sep)),
                sideText(e.above) + q(reportDegreesText(e.limitTenths, sep)),
                who,
                comment,
                action,
            });
        }
        addTable(flow, page, title, columns, rows);
    }
    // Outside the branches above, so it also follows the statement that there were no excursions.
    if (!listing.unmatched.empty()) addUnmatched(flow, page, data, listing.unmatched);
}

// keepLastWith is the height that has to fit on the page below the table's last row; the caller
// passes what it places after the table.
void addDays(Flow& flow, const Page& page, const ReportData& data, double keepLastWith) {
    const std::string& sep = data.decimalSeparator;
    const std::vector<Column> columns = {
        {QStringLiteral("Dzień"), 35},
        {label(terms::kLowest).chopped(1), 30, Qt::AlignRight},
        {label(terms::kHighest).chopped(1), 30, Qt::AlignRight},
        {QStringLiteral("Pomiarów"), 25, Qt::AlignRight},
    };
    std::vector<std::vector<QString>> rows;
    rows.reserve(data.days.size());
    for (const DayExtremes& d : data.days) {
        const QString date = q(reportDateText(d.year, d.month, d.day));
        // A day without temperatures keeps its row, with a count of 0, so missing days stay
        // visible in the table.
        if (!d.hasTemperatures()) {
            rows.push_back({date, kNoSamples, kNoSamples, QStringLiteral("0")});
            continue;
        }
        rows.push_back({date, q(reportDegreesText(d.minTenths, sep)),
                        q(reportDegreesText(d.maxTenths, sep)),
                        QString::number(qulonglong(d.samples))});
    }
    addTable(flow, page, QStringLiteral("Dzienne minimum i maksimum"), columns, rows, keepLastWith);
}

void addSignatures(Flow& flow, const Page& page) {
    const QFont font = reportFont(kTextPt);
    // page is captured by value, which copies the Page behind the reference; the callback does not
    // depend on the caller's object.
    flow.place(page.mm(kSignatureHeightMm), [font, page](QPainter& p, double top) {
        const QStringList labels = {QStringLiteral("Sprawdził(a)"), QStringLiteral("Data"),
                                    QStringLiteral("Podpis")};
        const double gap = page.mm(8);
        // Three boxes with two gaps between them: at a width of 180 mm each is (180 - 16) / 3,
        // about 54.7 mm. The 2 and the 3 follow from the three labels and must change with them.
        const double boxWidth = (page.width() - 2 * gap) / 3;
        // The 18 mm above the line are room to sign. The caption ends 18 + 1 + 6 = 25 mm below the
        // top, which kSignatureHeightMm has to cover.
        const double lineY = top + page.mm(18);
        p.setFont(font);
        for (int i = 0; i < labels.size(); ++i) {
            const double x = page.left() + i * (boxWidth + gap);
            p.drawLine(QPointF(x, lineY), QPointF(x + boxWidth, lineY));
            p.drawText(QRectF(x, lineY + page.mm(1), boxWidth, page.mm(6)),
                       Qt::AlignHCenter | Qt::AlignTop, labels[i]);
        }
    });
}

}  // namespace

namespace report_layout {

// The returned flow still refers to data through the chart's callback, so a caller must not let
// data go before the pages are painted.
Flow layOutReport(const Page& page, const ReportData& data) {
    Flow flow(page.mm(kMarginMm), page.mm(kPageHeightMm - kBottomMarginMm));
    addHeader(flow, page, data);
    flow.gap(page.mm(kSectionGapMm));
    addChart(flow, page, data);
    flow.gap(page.mm(kSectionGapMm));
    addFigures(flow, page, data);
    flow.gap(page.mm(kSectionGapMm));
    addExcursions(flow, page, data);
    flow.gap(page.mm(kSectionGapMm));
    addGaps(flow, page, data);
    flow.gap(page.mm(kSectionGapMm));
    // No gap follows this call or the next: both sections may be absent and add their own space
    // when they are not.
    addConflicts(flow, page, data);
    addOutOfRange(flow, page, data);
    // The signature block never stands alone: the table's last row goes
    // with it.
    addDays(flow, page, data, page.mm(kSectionGapMm + kSignatureHeightMm));
    // This gap and the block after it make up the height passed to addDays above; change them
    // together, or the signatures may end up alone on a page.
    flow.gap(page.mm(kSectionGapMm));
    addSignatures(flow, page);
    return flow;
}

}  // namespace report_layout

// Counts by laying the whole report out for this device, so it costs a full layout, though nothing
// is painted.
int reportPageCount(QPagedPaintDevice& device, const ReportData& data) {
    return static_cast<int>(
        report_layout::layOutReport(report_layout::pageOf(device), data).pages().size());
}

int paintReport(QPagedPaintDevice& device, const ReportData& data, const QPageRanges& only) {
    using namespace report_layout;
    const Page page = pageOf(device);
    // The layout covers the whole report even when only some pages are wanted; the selection is
    // left to paintPages.
    return paintPages(device, page, {Part{layOutReport(page, data).pages(), {}}},
                      q(reportPeriodText(data.from, data.to)), only);
}

ReportPdf renderReportPdf(const ReportData& data) {
    ReportPdf result;
    // Without samples the result carries only the message. Samples that are all error values do
    // pass this test; addFigures then prints kNone for the temperatures.
    if (data.samples.empty()) {
        result.error = reportNoSamplesMessage(data.from, data.to);
        return result;
    }
    // pdfOf provides the device and the callback paints the report on it, without a page
    // selection. Capturing by reference is enough here, as data outlives the call.
    result.bytes = report_layout::pdfOf(
        QStringLiteral("Raport temperatur ") +
            report_layout::q(reportPeriodText(data.from, data.to)),
        [&](QPagedPaintDevice& device) { return paintReport(device, data); }, result.pages);
    return result;
}

}  // namespace kalorvis
