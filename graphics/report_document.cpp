#include "graphics/report_document.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <ctime>
#include <functional>

#include "graphics/report_texts.h"
#include "graphics/temperature_chart.h"
#include "model/terms.h"
#include "model/wall_time.h"
#include "report/chart_data.h"
#include "watch/acknowledged_excursions.h"

namespace kalorvis {

namespace {

// The page, in millimetres: A4 portrait, the same margins on paper and in
// the file so that a printout looks like the PDF.
constexpr double kPageWidthMm = 210;
constexpr double kPageHeightMm = 297;
constexpr double kMarginMm = 15;
constexpr double kBottomMarginMm = 20;
constexpr double kFooterFromBottomMm = 12;
constexpr double kChartHeightMm = 80;
constexpr double kCellPaddingMm = 1.0;
constexpr double kSectionGapMm = 5;
constexpr double kSignatureHeightMm = 28;
constexpr int kPdfResolution = 300;

constexpr double kTitlePt = 15;
constexpr double kHeadingPt = 10.5;
constexpr double kTextPt = 9;
constexpr double kTablePt = 8;

const QString kFontFamily = QStringLiteral("DejaVu Sans");
const QString kNone = QStringLiteral("\u2014");
const QString kNoSamples = QStringLiteral("brak pomiarów");

QString q(const std::string& text) {
    return QString::fromStdString(text);
}

QFont reportFont(double points, bool bold = false) {
    QFont font(kFontFamily);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

// What the page's painters need: millimetres in device units, measuring.
struct Page {
    QPaintDevice* device = nullptr;
    double dotsPerMm = 1;
    double mm(double v) const { return v * dotsPerMm; }
    double left() const { return mm(kMarginMm); }
    double width() const { return mm(kPageWidthMm - 2 * kMarginMm); }
    double textHeight(const QFont& font, double width, const QString& text,
                      int flags = Qt::TextWordWrap) const {
        const QFontMetricsF metrics(font, device);
        return metrics.boundingRect(QRectF(0, 0, width, 1e9), flags, text).height();
    }
};

using Painting = std::function<void(QPainter&, double top)>;

// Places blocks down the pages: a block that does not fit on what is left of
// a page goes to the next one.
class Flow {
  public:
    Flow(double top, double bottom) : top_(top), bottom_(bottom), y_(top) { pages_.emplace_back(); }

    double room() const { return bottom_ - y_; }
    bool pageEmpty() const { return pages_.back().empty(); }
    void newPage() {
        pages_.emplace_back();
        y_ = top_;
    }
    // Starts a new page unless height still fits on this one.
    void keep(double height) {
        if (height > room() && !pageEmpty()) newPage();
    }
    void place(double height, Painting painting) {
        keep(height);
        pages_.back().push_back({y_, std::move(painting)});
        y_ += height;
    }
    void gap(double height) {
        if (!pageEmpty()) y_ += height;
    }

    struct Placed {
        double top;
        Painting painting;
    };
    const std::vector<std::vector<Placed>>& pages() const { return pages_; }

  private:
    double top_;
    double bottom_;
    double y_;
    std::vector<std::vector<Placed>> pages_;
};

struct Column {
    QString heading;
    double widthMm;
    int align = Qt::AlignLeft;
};

// A table with a title; split between pages at rows, the title (marked as
// continued) and the column headings repeated on each.
void addTable(Flow& flow, const Page& page, const QString& title,
              const std::vector<Column>& columns, const std::vector<std::vector<QString>>& rows) {
    const QFont titleFont = reportFont(kHeadingPt, true);
    const QFont headFont = reportFont(kTablePt, true);
    const QFont cellFont = reportFont(kTablePt);
    const double pad = page.mm(kCellPaddingMm);

    auto rowHeight = [&](const std::vector<QString>& cells, const QFont& font) {
        double height = 0;
        for (std::size_t c = 0; c < columns.size(); ++c) {
            const double w = page.mm(columns[c].widthMm) - 2 * pad;
            height = std::max(height, page.textHeight(font, w, cells[c]));
        }
        return height + 2 * pad;
    };
    auto paintRow = [columns, page, pad](const std::vector<QString>& cells, const QFont& font,
                                         double height, bool shaded) {
        return [columns, page, pad, cells, font, height, shaded](QPainter& p, double top) {
            double x = page.left();
            p.setFont(font);
            for (std::size_t c = 0; c < columns.size(); ++c) {
                const QRectF cell(x, top, page.mm(columns[c].widthMm), height);
                if (shaded) p.fillRect(cell, QColor(230, 230, 230));
                p.drawRect(cell);
                p.drawText(cell.adjusted(pad, pad, -pad, -pad),
                           columns[c].align | Qt::AlignTop | Qt::TextWordWrap, cells[c]);
                x += cell.width();
            }
        };
    };

    std::vector<QString> headings;
    for (const Column& column : columns) headings.push_back(column.heading);
    const double headHeight = rowHeight(headings, headFont);
    const double titleHeight = page.textHeight(titleFont, page.width(), title) + page.mm(1.5);

    auto startOnPage = [&](const QString& text) {
        flow.place(titleHeight, [text, titleFont, page](QPainter& p, double top) {
            p.setFont(titleFont);
            p.drawText(QRectF(page.left(), top, page.width(), 1e6), Qt::AlignLeft | Qt::AlignTop,
                       text);
        });
        flow.place(headHeight, paintRow(headings, headFont, headHeight, true));
    };

    const double firstRow = rows.empty() ? 0 : rowHeight(rows.front(), cellFont);
    flow.keep(titleHeight + headHeight + firstRow);
    startOnPage(title);
    for (const auto& row : rows) {
        const double height = rowHeight(row, cellFont);
        if (height > flow.room()) {
            flow.newPage();
            startOnPage(title + QStringLiteral(" (cd.)"));
        }
        flow.place(height, paintRow(row, cellFont, height, false));
    }
}

void addHeading(Flow& flow, const Page& page, const QString& text, double followingMm) {
    const QFont font = reportFont(kHeadingPt, true);
    const double height = page.textHeight(font, page.width(), text) + page.mm(1.5);
    flow.keep(height + page.mm(followingMm));
    flow.place(height, [text, font, page](QPainter& p, double top) {
        p.setFont(font);
        p.drawText(QRectF(page.left(), top, page.width(), 1e6), Qt::AlignLeft | Qt::AlignTop, text);
    });
}

// Label and value lines, the labels in a column of their own.
void addPairs(Flow& flow, const Page& page, const std::vector<std::pair<QString, QString>>& pairs,
              double labelWidthMm) {
    const QFont labelFont = reportFont(kTextPt, true);
    const QFont valueFont = reportFont(kTextPt);
    const double labelWidth = page.mm(labelWidthMm);
    const double valueWidth = page.width() - labelWidth;
    for (const auto& [label, value] : pairs) {
        const double height = std::max(page.textHeight(labelFont, labelWidth, label),
                                       page.textHeight(valueFont, valueWidth, value)) +
                              page.mm(0.8);
        flow.place(height, [=](QPainter& p, double top) {
            p.setFont(labelFont);
            p.drawText(QRectF(page.left(), top, labelWidth, height), Qt::TextWordWrap, label);
            p.setFont(valueFont);
            p.drawText(QRectF(page.left() + labelWidth, top, valueWidth, height), Qt::TextWordWrap,
                       value);
        });
    }
}

QString limitsText(const Limits& limits, std::string_view separator) {
    if (!limits.any()) return QStringLiteral("nie ustawiono");
    std::string text;
    if (limits.lowerTenths) text += "od " + reportDegreesText(*limits.lowerTenths, separator);
    if (limits.upperTenths) {
        if (!text.empty()) text += ' ';
        text += "do " + reportDegreesText(*limits.upperTenths, separator);
    }
    text += " (przekroczenie liczone po " + std::to_string(limits.delayMinutes) + " min)";
    return q(text);
}

// The chart of the period with the limits as a band, excursions shaded and
// gaps as breaks.
void drawChart(QPainter& painter, const QRectF& area, const ReportData& data) {
    ChartContent content;
    content.samples = temperaturesOnly(data.samples);  // an error value is no point on it
    content.gaps = data.gaps;
    content.conflictMinutes.reserve(data.conflicts.size());
    for (const Conflict& conflict : data.conflicts)
        content.conflictMinutes.push_back(conflict.minute);
    content.excursions = data.excursions;
    content.limits = data.settings.limits;
    content.decimalSeparator = data.decimalSeparator;
    painter.save();
    drawTemperatureChart(painter, area, content, data.from, data.to, ChartMedium::Print);
    painter.restore();
}

void addHeader(Flow& flow, const Page& page, const ReportData& data) {
    const QFont titleFont = reportFont(kTitlePt, true);
    const QString title = QStringLiteral("Raport temperatur");
    const double titleHeight = page.textHeight(titleFont, page.width(), title) + page.mm(3);
    flow.place(titleHeight, [=](QPainter& p, double top) {
        p.setFont(titleFont);
        p.drawText(QRectF(page.left(), top, page.width(), titleHeight), Qt::AlignLeft, title);
    });
    const std::string& sep = data.decimalSeparator;
    const auto orNone = [](const std::string& text) { return text.empty() ? kNone : q(text); };
    addPairs(flow, page,
             {
                 {QStringLiteral("Miejsce:"), orNone(data.settings.siteName)},
                 {QStringLiteral("Pomieszczenie:"), orNone(data.settings.roomName)},
                 {QStringLiteral("Rejestrator (port):"), orNone(data.port)},
                 {QStringLiteral("Okres:"), q(reportPeriodText(data.from, data.to))},
                 {QStringLiteral("Sporządzono:"), q(reportMinuteText(data.madeAt))},
                 {QStringLiteral("Granice:"), limitsText(data.settings.limits, sep)},
             },
             45);
    if (!data.settingsProblems.empty()) {
        QStringList problems;
        for (const std::string& problem : data.settingsProblems) problems << q(problem);
        addPairs(flow, page, {{q(settingsProblemsTitle()), problems.join(QLatin1Char('\n'))}}, 45);
    }
}

QString label(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())) +
           QStringLiteral(":");
}

void addFigures(Flow& flow, const Page& page, const ReportData& data) {
    const PeriodFigures& f = data.figures;
    const std::string& sep = data.decimalSeparator;
    const Limits& limits = data.settings.limits;
    const bool any = f.temperatures() > 0;
    const auto at = [any](std::int32_t tenths, WallMinute minute, const std::string& separator) {
        if (!any) return kNone;
        return q(reportDegreesText(tenths, separator) + " (" + reportMinuteText(minute) + ")");
    };
    const QString noLimit = QStringLiteral("\u2014 (granica nie ustawiona)");
    std::vector<std::pair<QString, QString>> pairs = {
        {QStringLiteral("Liczba pomiarów:"), QString::number(qulonglong(f.samples))},
        {QStringLiteral("Pierwszy pomiar:"), f.first ? q(reportMinuteText(*f.first)) : kNone},
        {QStringLiteral("Ostatni pomiar:"), f.last ? q(reportMinuteText(*f.last)) : kNone},
    };
    if (!f.span.empty() && f.span.to < data.to) {
        pairs.push_back({label(kCountedUntilLabel), q(reportMinuteText(f.span.to))});
    }
    pairs.insert(
        pairs.end(),
        {
            {QStringLiteral("Pokrycie:"),
             f.coverageHundredths ? q(reportCoverageText(*f.coverageHundredths, sep)) : kNone},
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
        rows.push_back({q(reportMinuteText(conflict.minute)), values.join(QStringLiteral("; ")),
                        conflict.values.empty()
                            ? kNone
                            : q(reportDegreesText(conflict.values.back().tenths, sep))});
    }
    addTable(flow, page, label(kConflictsLabel).chopped(1), columns, rows);
    flow.gap(page.mm(kSectionGapMm));
}

// Values the recorder logged outside the sensor's range: kept, not figures.
void addOutOfRange(Flow& flow, const Page& page, const ReportData& data) {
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

QString sideText(bool above) {
    return above ? QStringLiteral("> ") : QStringLiteral("< ");
}

QString orNoneText(const std::string& text) {
    return text.empty() ? kNone : q(text);
}

// Who wrote an entry and when.
QString writtenText(const Acknowledgement& entry) {
    return q(entry.initials) + QStringLiteral("\n") +
           q(reportMinuteText(localMinuteOfUtc(entry.writtenAtUtc)));
}

void addUnmatched(Flow& flow, const Page& page, const ReportData& data,
                  const std::vector<const Acknowledgement*>& unmatched) {
    const std::string& sep = data.decimalSeparator;
    const std::vector<Column> columns = {
        {QStringLiteral("Początek"), 22},  {QStringLiteral("Koniec"), 22},
        {QStringLiteral("Strona"), 12},    {QStringLiteral("Potwierdził(a)"), 24},
        {QStringLiteral("Komentarz"), 32}, {QStringLiteral("Działanie"), 34},
        {QStringLiteral("Granice"), 34},
    };
    std::vector<std::vector<QString>> rows;
    for (const Acknowledgement* a : unmatched) {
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
    flow.gap(page.mm(kSectionGapMm));
    addTable(flow, page, q(unmatchedAcknowledgementsTitle()), columns, rows);
}

void addExcursions(Flow& flow, const Page& page, const ReportData& data) {
    const QString title = QStringLiteral("Przekroczenia granic");
    const std::string& sep = data.decimalSeparator;
    if (!data.settings.limits.any()) {
        // Nothing was judged: never "no excursions".
        addHeading(flow, page, title, 6);
        addPairs(flow, page, {{q(excursionsNotJudgedText()), QString()}}, 170);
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
            {QStringLiteral("Granica"), 16},   {QStringLiteral("Potwierdził(a)"), 24},
            {QStringLiteral("Komentarz"), 32}, {QStringLiteral("Działanie"), 34},
        };
        const QString beyond =
            QStringLiteral("\n(") + q(excursionBeyondPeriodMark()) + QStringLiteral(")");
        std::vector<std::vector<QString>> rows;
        for (const AcknowledgedExcursion& row : listing.excursions) {
            const Excursion& e = row.excursion;
            const Acknowledgement* ack = row.latest;
            QString who = kNone, comment = kNone, action = kNone;
            if (ack) {
                who = writtenText(*ack);
                if (row.corrected())
                    who +=
                        QStringLiteral("\n") + q(acknowledgementCorrectedMark(row.entries.size()));
                comment = orNoneText(ack->comment);
                action = orNoneText(ack->action);
            }
            rows.push_back({
                q(reportMinuteText(e.start)) + (row.beyond.before ? beyond : QString()),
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
    if (!listing.unmatched.empty()) addUnmatched(flow, page, data, listing.unmatched);
}

void addDays(Flow& flow, const Page& page, const ReportData& data) {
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
        if (!d.hasTemperatures()) {
            rows.push_back({date, kNoSamples, kNoSamples, QStringLiteral("0")});
            continue;
        }
        rows.push_back({date, q(reportDegreesText(d.minTenths, sep)),
                        q(reportDegreesText(d.maxTenths, sep)),
                        QString::number(qulonglong(d.samples))});
    }
    addTable(flow, page, QStringLiteral("Dzienne minimum i maksimum"), columns, rows);
}

void addSignatures(Flow& flow, const Page& page) {
    const QFont font = reportFont(kTextPt);
    flow.place(page.mm(kSignatureHeightMm), [font, page](QPainter& p, double top) {
        const QStringList labels = {QStringLiteral("Sprawdził(a)"), QStringLiteral("Data"),
                                    QStringLiteral("Podpis")};
        const double gap = page.mm(8);
        const double boxWidth = (page.width() - 2 * gap) / 3;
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

void paintFooter(QPainter& p, const Page& page, const QString& period, int number, int count) {
    const double y = page.mm(kPageHeightMm - kFooterFromBottomMm);
    p.setFont(reportFont(kTablePt));
    p.drawLine(QPointF(page.left(), y), QPointF(page.left() + page.width(), y));
    const QRectF line(page.left(), y + page.mm(1), page.width(), page.mm(6));
    p.drawText(line, Qt::AlignLeft | Qt::AlignTop, QStringLiteral("Okres: ") + period);
    p.drawText(line, Qt::AlignRight | Qt::AlignTop,
               QStringLiteral("Strona %1 z %2").arg(number).arg(count));
}

}  // namespace

int paintReport(QPagedPaintDevice& device, const ReportData& data) {
    Page page;
    page.device = &device;
    page.dotsPerMm = device.logicalDpiY() / 25.4;

    Flow flow(page.mm(kMarginMm), page.mm(kPageHeightMm - kBottomMarginMm));
    addHeader(flow, page, data);
    flow.gap(page.mm(kSectionGapMm));
    flow.place(page.mm(kChartHeightMm), [&data, page](QPainter& p, double top) {
        drawChart(p, QRectF(page.left(), top, page.width(), page.mm(kChartHeightMm)), data);
    });
    flow.gap(page.mm(kSectionGapMm));
    addFigures(flow, page, data);
    flow.gap(page.mm(kSectionGapMm));
    addExcursions(flow, page, data);
    flow.gap(page.mm(kSectionGapMm));
    addGaps(flow, page, data);
    flow.gap(page.mm(kSectionGapMm));
    addConflicts(flow, page, data);
    addOutOfRange(flow, page, data);
    addDays(flow, page, data);
    flow.gap(page.mm(kSectionGapMm));
    addSignatures(flow, page);

    const auto& pages = flow.pages();
    const int count = static_cast<int>(pages.size());
    const QString period = q(reportPeriodText(data.from, data.to));
    QPainter painter;
    if (!painter.begin(&device)) return 0;
    painter.setPen(QPen(Qt::black, page.mm(0.2)));
    for (int i = 0; i < count; ++i) {
        if (i > 0) device.newPage();
        for (const auto& placed : pages[i]) placed.painting(painter, placed.top);
        paintFooter(painter, page, period, i + 1, count);
    }
    painter.end();
    return count;
}

ReportPdf renderReportPdf(const ReportData& data) {
    ReportPdf result;
    if (data.samples.empty()) {
        result.error = reportNoSamplesMessage(data.from, data.to);
        return result;
    }
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfResolution);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setTitle(QStringLiteral("Raport temperatur ") +
                        q(reportPeriodText(data.from, data.to)));
        writer.setCreator(QStringLiteral("Kalorvis"));
        result.pages = paintReport(writer, data);
    }
    result.bytes.assign(bytes.constData(), static_cast<std::size_t>(bytes.size()));
    return result;
}

}  // namespace kalorvis
