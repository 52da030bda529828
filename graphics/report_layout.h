#pragma once

// The printed report's page and how blocks flow down its pages: the one
// layout of the room's report (report_document.cpp) and the site's
// (site_report_document.cpp). Internal to graphics/.

#include <QFont>
#include <QFontMetricsF>
#include <QPageRanges>
#include <QPainter>
#include <QString>
#include <QStringList>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class QPagedPaintDevice;

namespace kalorvis {
struct ReportData;
}

namespace kalorvis::report_layout {

// The page, in millimetres: A4 portrait, the same margins on paper and in
// the file so that a printout looks like the PDF.
inline constexpr double kPageWidthMm = 210;
inline constexpr double kPageHeightMm = 297;
inline constexpr double kMarginMm = 15;
inline constexpr double kBottomMarginMm = 20;
inline constexpr double kFooterFromBottomMm = 12;
inline constexpr double kChartHeightMm = 80;
inline constexpr double kCellPaddingMm = 1.0;
inline constexpr double kSectionGapMm = 5;
inline constexpr double kSignatureHeightMm = 28;
// The widest a column of labels grows to, as a share of the line.
inline constexpr double kLongestLabelShare = 0.6;
inline constexpr int kPdfResolution = 300;

inline constexpr double kTitlePt = 15;
inline constexpr double kHeadingPt = 10.5;
inline constexpr double kTextPt = 9;
inline constexpr double kTablePt = 8;

inline const QString kFontFamily = QStringLiteral("DejaVu Sans");
inline const QString kNone = QStringLiteral("\u2014");
inline const QString kNoSamples = QStringLiteral("brak pomiarów");

inline QString q(const std::string& text) {
    return QString::fromStdString(text);
}

QFont reportFont(double points, bool bold = false);

// A term with its colon, as a label: "Minimalna:".
QString label(std::string_view text);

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
    QStringList wrap(const QFont& font, double width, const QString& text) const;
    double textHeight(const QFont& font, double width, const QString& text) const {
        return static_cast<double>(wrap(font, width, text).size()) * lineHeight(font);
    }
};

using Painting = std::function<void(QPainter&, double top)>;

// Draws lines first..last of lines from top down, one line height apart.
void drawLines(QPainter& p, const QFont& font, double left, double top, double width,
               double lineHeight, const QStringList& lines, qsizetype first, qsizetype last,
               int align = Qt::AlignLeft);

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
                const std::function<void()>& continued);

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
              double keepLastWith = 0);

void addHeading(Flow& flow, const Page& page, const QString& text, double followingMm);

// Label and value lines, the labels in a column of their own: at least
// labelWidthMm wide, wider for a longer label (up to most of the line), so
// that a label stays on one line where it can. A label that still wraps has
// a one-line value beside its last line, where the label ends.
void addPairs(Flow& flow, const Page& page, const std::vector<std::pair<QString, QString>>& pairs,
              double labelWidthMm);

// The footer of every page: the period and "Strona n z N"; in a site's
// report, a room's pages also name the room (room empty: none named).
void paintFooter(QPainter& p, const Page& page, const QString& period, int number, int count,
                 const QString& room = {});

// The page of a device set to A4 portrait with the origin at the paper's corner.
Page pageOf(QPagedPaintDevice& device);

// A document's pages, and the room its footers name (empty: none).
using Pages = std::vector<std::vector<Flow::Placed>>;
struct Part {
    Pages pages;
    QString room;
};

// Paints the pages of the parts one after the other onto device, each with
// the footer, numbered through all of them. Only the pages in `only` are
// painted (all when it is empty). Returns the number of pages, 0 when the
// device refused the painter.
int paintPages(QPagedPaintDevice& device, const Page& page, const std::vector<Part>& parts,
               const QString& period, const QPageRanges& only);

// The bytes of a PDF, A4 portrait, that paint draws on; pages is set to what
// paint returns.
std::string pdfOf(const QString& title, const std::function<int(QPagedPaintDevice&)>& paint,
                  int& pages);

// The room's report laid out (report_document.cpp).
Flow layOutReport(const Page& page, const ReportData& data);

}  // namespace kalorvis::report_layout
