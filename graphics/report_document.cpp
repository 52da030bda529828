#include "graphics/report_document.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <memory>

#include "graphics/report_texts.h"
#include "graphics/temperature_chart.h"
#include "model/terms.h"
#include "model/wall_time.h"
#include "report/chart_data.h"
#include "watch/acknowledged_excursions.h"
#include "watch/live_excursions.h"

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
// The widest a column of labels grows to, as a share of the line.
constexpr double kLongestLabelShare = 0.6;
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
    // Letters as they are, no ligatures: "fi" stays two letters, so a search
    // of the PDF for "filia" finds it (Latin needs no shaping).
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

// What the page's painters need: millimetres in device units, measuring.
struct Page {
    QPaintDevice* device = nullptr;
    double dotsPerMm = 1;
    double mm(double v) const { return v * dotsPerMm; }
    double left() const { return mm(kMarginMm); }
    double width() const { return mm(kPageWidthMm - 2 * kMarginMm); }
    double lineHeight(const QFont& font) const { return QFontMetricsF(font, device).lineSpacing(); }
    double advance(const QFont& font, const QString& text) const {
        return QFontMetricsF(font, device).horizontalAdvance(text);
    }
    // The lines text takes in width: broken at its line breaks and spaces,
    // and inside a word too long for the line (initials without spaces, a
    // site's name in one piece), so that nothing runs past its column.
    QStringList wrap(const QFont& font, double width, const QString& text) const {
        QStringList lines;
        QTextOption option;
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        for (const QString& paragraph : text.split(QLatin1Char('\n'))) {
            if (paragraph.isEmpty()) {
                lines << QString();
                continue;
            }
            QTextLayout layout(paragraph, font, device);
            layout.setTextOption(option);
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                QString piece = paragraph.mid(line.textStart(), line.textLength());
                while (!piece.isEmpty() && piece.back().isSpace()) piece.chop(1);
                lines << piece;
            }
            layout.endLayout();
        }
        return lines;
    }
    double textHeight(const QFont& font, double width, const QString& text) const {
        return static_cast<double>(wrap(font, width, text).size()) * lineHeight(font);
    }
};

using Painting = std::function<void(QPainter&, double top)>;

// Draws lines first..last of lines from top down, one line height apart.
void drawLines(QPainter& p, const QFont& font, double left, double top, double width,
               double lineHeight, const QStringList& lines, qsizetype first, qsizetype last,
               int align = Qt::AlignLeft) {
    p.setFont(font);
    for (qsizetype i = first; i < std::min(last, lines.size()); ++i) {
        const double y = top + static_cast<double>(i - first) * lineHeight;
        p.drawText(QRectF(left, y, width, lineHeight), align | Qt::AlignTop, lines[i]);
    }
}

// Places blocks down the pages: a block that does not fit on what is left of
// a page goes to the next one.
class Flow {
  public:
    Flow(double top, double bottom) : top_(top), bottom_(bottom), y_(top) { pages_.emplace_back(); }

    double room() const { return bottom_ - y_; }
    double pageRoom() const { return bottom_ - top_; }
    bool pageEmpty() const { return pages_.back().empty(); }
    void newPage() {
        pages_.emplace_back();
        y_ = top_;
    }
    // Starts a new page unless height still fits on this one.
    void keep(double height) {
        if (height > room() + kTolerance && !pageEmpty()) newPage();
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
    static constexpr double kTolerance = 1e-6;  // device units: rounding, nothing more
    double top_;
    double bottom_;
    double y_;
    std::vector<std::vector<Placed>> pages_;
};

// A block of lines (a table's row, a label with its value) as the flow
// places it: whole where it fits on this page, or on the next one when it
// fits a page; one taller than a page is cut between lines over as many pages
// as it takes. keepAfter is the height of what must follow the block's last
// line on its page (the signature block after the last row). On each new
// page `continued` first places what the page repeats (a table's title and
// headings, continuedHeight high).
struct LineBlock {
    qsizetype lines = 0;
    double lineHeight = 0;
    double padding = 0;  // above and below the lines together
    std::function<Painting(qsizetype first, qsizetype last, double height)> piece;
};

void placeLines(Flow& flow, const LineBlock& block, double keepAfter, double continuedHeight,
                const std::function<void()>& continued) {
    const auto height = [&](qsizetype lines) {
        return static_cast<double>(lines) * block.lineHeight + block.padding;
    };
    bool fresh = flow.pageEmpty();
    qsizetype first = 0;
    for (;;) {
        const qsizetype left = block.lines - first;
        if (height(left) + keepAfter <= flow.room()) break;
        const double freshRoom = flow.pageRoom() - continuedHeight;
        if (first == 0 && !fresh && height(left) + keepAfter <= freshRoom) {
            flow.newPage();
            continued();
            break;
        }
        // Cut: what fits here, leaving the last line for the next page when
        // something must go with it.
        qsizetype fit = static_cast<qsizetype>(
            std::floor((flow.room() - block.padding) / std::max(1.0, block.lineHeight)));
        fit = std::min(fit, keepAfter > 0 ? left - 1 : left);
        if (fit < 1) {
            if (fresh) break;  // a page holds no less: it goes here as it is
            flow.newPage();
            continued();
            fresh = true;
            continue;
        }
        flow.place(height(fit), block.piece(first, first + fit, height(fit)));
        first += fit;
        flow.newPage();
        continued();
        fresh = true;
    }
    const qsizetype left = block.lines - first;
    flow.place(height(left), block.piece(first, block.lines, height(left)));
}

struct Column {
    QString heading;
    double widthMm;
    int align = Qt::AlignLeft;
};

// A table with a title; split between pages at rows (a row taller than a
// page between its lines), the title (marked as continued) and the column
// headings repeated on each. keepLastWith: the height of what must stand on
// the last row's page.
void addTable(Flow& flow, const Page& page, const QString& title,
              const std::vector<Column>& columns, const std::vector<std::vector<QString>>& rows,
              double keepLastWith = 0) {
    const QFont titleFont = reportFont(kHeadingPt, true);
    const QFont headFont = reportFont(kTablePt, true);
    const QFont cellFont = reportFont(kTablePt);
    const double pad = page.mm(kCellPaddingMm);

    using Cells = std::vector<QStringList>;
    auto cellsOf = [&](const std::vector<QString>& texts, const QFont& font) {
        Cells cells;
        for (std::size_t c = 0; c < columns.size(); ++c)
            cells.push_back(page.wrap(font, page.mm(columns[c].widthMm) - 2 * pad, texts[c]));
        return cells;
    };
    auto blockOf = [columns, page, pad](const Cells& cells, const QFont& font, bool shaded) {
        LineBlock block;
        for (const QStringList& cell : cells) block.lines = std::max(block.lines, cell.size());
        block.lineHeight = page.lineHeight(font);
        block.padding = 2 * pad;
        block.piece = [columns, page, pad, cells, font, shaded, lineHeight = block.lineHeight](
                          qsizetype first, qsizetype last, double height) -> Painting {
            return [=](QPainter& p, double top) {
                double x = page.left();
                for (std::size_t c = 0; c < columns.size(); ++c) {
                    const QRectF cell(x, top, page.mm(columns[c].widthMm), height);
                    if (shaded) p.fillRect(cell, QColor(230, 230, 230));
                    p.drawRect(cell);
                    drawLines(p, font, cell.left() + pad, top + pad, cell.width() - 2 * pad,
                              lineHeight, cells[c], first, last, columns[c].align);
                    x += cell.width();
                }
            };
        };
        return block;
    };
    auto heightOf = [](const LineBlock& block) {
        return static_cast<double>(block.lines) * block.lineHeight + block.padding;
    };

    std::vector<QString> headings;
    for (const Column& column : columns) headings.push_back(column.heading);
    const LineBlock head = blockOf(cellsOf(headings, headFont), headFont, true);
    const double headHeight = heightOf(head);
    const double titleHeight = page.textHeight(titleFont, page.width(), title) + page.mm(1.5);

    auto startOnPage = [&](const QString& text) {
        flow.place(titleHeight, [text, titleFont, page](QPainter& p, double top) {
            p.setFont(titleFont);
            p.drawText(QRectF(page.left(), top, page.width(), 1e6), Qt::AlignLeft | Qt::AlignTop,
                       text);
        });
        flow.place(headHeight, head.piece(0, head.lines, headHeight));
    };
    const auto continued = [&] { startOnPage(title + QStringLiteral(" (cd.)")); };

    std::vector<LineBlock> blocks;
    blocks.reserve(rows.size());
    for (const auto& row : rows) blocks.push_back(blockOf(cellsOf(row, cellFont), cellFont, false));
    // The title stays with the first row, or with its first lines when the
    // row is long; a single row also with what must follow it.
    double firstRow = 0;
    if (!blocks.empty()) {
        const LineBlock& b = blocks.front();
        firstRow = blocks.size() == 1 ? heightOf(b) + keepLastWith
                                      : std::min(heightOf(b), 3 * b.lineHeight + b.padding);
    }
    flow.keep(titleHeight + headHeight + firstRow);
    startOnPage(title);
    for (std::size_t r = 0; r < blocks.size(); ++r) {
        placeLines(flow, blocks[r], r + 1 == blocks.size() ? keepLastWith : 0,
                   titleHeight + headHeight, continued);
    }
}

void addHeading(Flow& flow, const Page& page, const QString& text, double followingMm) {
    const QFont font = reportFont(kHeadingPt, true);
    const QStringList lines = page.wrap(font, page.width(), text);
    const double lineHeight = page.lineHeight(font);
    const double height = static_cast<double>(lines.size()) * lineHeight + page.mm(1.5);
    flow.keep(height + page.mm(followingMm));
    flow.place(height, [lines, font, page, lineHeight](QPainter& p, double top) {
        drawLines(p, font, page.left(), top, page.width(), lineHeight, lines, 0, lines.size());
    });
}

// Label and value lines, the labels in a column of their own: at least
// labelWidthMm wide, wider for a longer label (up to most of the line), so
// that a label stays on one line where it can. A label that still wraps has
// a one-line value beside its last line, where the label ends.
void addPairs(Flow& flow, const Page& page, const std::vector<std::pair<QString, QString>>& pairs,
              double labelWidthMm) {
    const QFont labelFont = reportFont(kTextPt, true);
    const QFont valueFont = reportFont(kTextPt);
    double widest = 0;
    for (const auto& pair : pairs) {
        if (pair.second.isEmpty()) continue;  // a sentence alone keeps its given width
        widest = std::max(widest, page.advance(labelFont, pair.first) + page.mm(3));
    }
    const double labelWidth =
        std::max(page.mm(labelWidthMm), std::min(widest, page.width() * kLongestLabelShare));
    const double valueWidth = page.width() - labelWidth;
    const double lineHeight = std::max(page.lineHeight(labelFont), page.lineHeight(valueFont));
    for (const auto& [label, value] : pairs) {
        const QStringList labelLines = page.wrap(labelFont, labelWidth, label);
        QStringList valueLines = page.wrap(valueFont, valueWidth, value);
        // Numbered as the block's lines: a one-line value beside the label's last.
        if (valueLines.size() == 1)
            for (qsizetype i = 1; i < labelLines.size(); ++i) valueLines.prepend(QString());
        LineBlock block;
        block.lines = std::max(labelLines.size(), valueLines.size());
        block.lineHeight = lineHeight;
        block.padding = page.mm(0.8);
        block.piece = [=](qsizetype first, qsizetype last, double) -> Painting {
            return [=](QPainter& p, double top) {
                drawLines(p, labelFont, page.left(), top, labelWidth, lineHeight, labelLines, first,
                          last);
                drawLines(p, valueFont, page.left() + labelWidth, top, valueWidth, lineHeight,
                          valueLines, first, last);
            };
        };
        placeLines(flow, block, 0, 0, [] {});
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

// The chart's content: the period's samples (an error value is no point on
// it), gaps, conflicts, excursions and the limits.
ChartContent chartContentOf(const ReportData& data) {
    ChartContent content;
    content.samples = temperaturesOnly(data.samples);
    content.gaps = data.gaps;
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
    auto content = std::make_shared<const ChartContent>(chartContentOf(data));
    const QFont font = reportFont(kTextPt);
    const QFont legendFont = reportFont(kTablePt);
    const double chartHeight = page.mm(kChartHeightMm);
    const double legendHeight =
        chartLegendHeight(QFontMetricsF(legendFont, page.device), page.width(), *content);
    const double legendGap = legendHeight > 0 ? page.mm(1.5) : 0;
    flow.place(chartHeight + legendGap + legendHeight, [=, &data](QPainter& p, double top) {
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
                 {QStringLiteral("Pomieszczenie:"), orNone(data.settings.firstRoom().name)},
                 {QStringLiteral("Rejestrator (port):"), orNone(data.port)},
                 {QStringLiteral("Okres:"), q(reportPeriodText(data.from, data.to))},
                 {QStringLiteral("Sporządzono:"), q(reportMinuteText(data.madeAt))},
                 {QStringLiteral("Granice:"), limitsText(data.settings.firstRoom().limits, sep)},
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
    const Limits& limits = data.settings.firstRoom().limits;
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
        {QStringLiteral("Strona"), 12},    {QStringLiteral("Potwierdził(a)"), 26},
        {QStringLiteral("Komentarz"), 32}, {QStringLiteral("Działanie"), 32},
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
    if (!data.settings.firstRoom().limits.any()) {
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
            {QStringLiteral("Granica"), 16},   {QStringLiteral("Potwierdził(a)"), 26},
            {QStringLiteral("Komentarz"), 32}, {QStringLiteral("Działanie"), 32},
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
    if (!listing.unmatched.empty()) addUnmatched(flow, page, data, listing.unmatched);
}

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

// The report's pages: where each block goes.
Flow layOut(const Page& page, const ReportData& data) {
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
    addConflicts(flow, page, data);
    addOutOfRange(flow, page, data);
    // The signature block never stands alone: the table's last row goes
    // with it.
    addDays(flow, page, data, page.mm(kSectionGapMm + kSignatureHeightMm));
    flow.gap(page.mm(kSectionGapMm));
    addSignatures(flow, page);
    return flow;
}

Page pageOf(QPagedPaintDevice& device) {
    Page page;
    page.device = &device;
    page.dotsPerMm = device.logicalDpiY() / 25.4;
    return page;
}

}  // namespace

int reportPageCount(QPagedPaintDevice& device, const ReportData& data) {
    return static_cast<int>(layOut(pageOf(device), data).pages().size());
}

int paintReport(QPagedPaintDevice& device, const ReportData& data, const QPageRanges& only) {
    const Page page = pageOf(device);
    const Flow flow = layOut(page, data);
    const auto& pages = flow.pages();
    const int count = static_cast<int>(pages.size());
    const QString period = q(reportPeriodText(data.from, data.to));
    const auto wanted = [&only](int number) { return only.isEmpty() || only.contains(number); };
    QPainter painter;
    bool begun = false;
    for (int i = 0; i < count; ++i) {
        if (!wanted(i + 1)) continue;
        if (!begun) {
            if (!painter.begin(&device)) return 0;
            begun = true;
        } else {
            device.newPage();
        }
        painter.setPen(QPen(Qt::black, page.mm(0.2)));
        for (const auto& placed : pages[i]) placed.painting(painter, placed.top);
        paintFooter(painter, page, period, i + 1, count);
    }
    if (begun) painter.end();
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
