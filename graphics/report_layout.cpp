#include "graphics/report_layout.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPagedPaintDevice>
#include <QPdfWriter>
#include <QTextLayout>
#include <QTextOption>
#include <algorithm>
#include <cmath>

namespace kalorvis::report_layout {

QFont reportFont(double points, bool bold) {
    QFont font(kFontFamily);
    font.setPointSizeF(points);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    // Letters as they are, no ligatures: "fi" stays two letters, so a search
    // of the PDF for "filia" finds it (Latin needs no shaping).
    font.setStyleStrategy(QFont::PreferNoShaping);
    return font;
}

QString label(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())) +
           QStringLiteral(":");
}

QStringList Page::wrap(const QFont& font, double width, const QString& text) const {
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

// Draws lines first..last of lines from top down, one line height apart.
void drawLines(QPainter& p, const QFont& font, double left, double top, double width,
               double lineHeight, const QStringList& lines, qsizetype first, qsizetype last,
               int align) {
    p.setFont(font);
    for (qsizetype i = first; i < std::min(last, lines.size()); ++i) {
        const double y = top + static_cast<double>(i - first) * lineHeight;
        p.drawText(QRectF(left, y, width, lineHeight), align | Qt::AlignTop, lines[i]);
    }
}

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

// A table with a title; split between pages at rows (a row taller than a
// page between its lines), the title (marked as continued) and the column
// headings repeated on each. keepLastWith: the height of what must stand on
// the last row's page.
void addTable(Flow& flow, const Page& page, const QString& title,
              const std::vector<Column>& columns, const std::vector<std::vector<QString>>& rows,
              double keepLastWith) {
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

void paintFooter(QPainter& p, const Page& page, const QString& period, int number, int count,
                 const QString& room) {
    const double y = page.mm(kPageHeightMm - kFooterFromBottomMm);
    const QFont font = reportFont(kTablePt);
    p.setFont(font);
    p.drawLine(QPointF(page.left(), y), QPointF(page.left() + page.width(), y));
    const QRectF line(page.left(), y + page.mm(1), page.width(), page.mm(6));
    const QString numbered = QStringLiteral("Strona %1 z %2").arg(number).arg(count);
    QString left = QStringLiteral("Okres: ") + period;
    if (!room.isEmpty()) {
        // The room first, shortened to what leaves the period and the
        // number their room: a page in the middle of a site's report still
        // says whose it is.
        const QFontMetricsF metrics(font, page.device);
        const double free = page.width() - metrics.horizontalAdvance(left) -
                            metrics.horizontalAdvance(numbered) - page.mm(8);
        const QString prefix = QStringLiteral("Pomieszczenie: ");
        const QString name = metrics.elidedText(
            room, Qt::ElideRight, std::max(0.0, free - metrics.horizontalAdvance(prefix + "; ")));
        left = prefix + name + QStringLiteral("; ") + left;
    }
    p.drawText(line, Qt::AlignLeft | Qt::AlignTop, left);
    p.drawText(line, Qt::AlignRight | Qt::AlignTop, numbered);
}

Page pageOf(QPagedPaintDevice& device) {
    Page page;
    page.device = &device;
    page.dotsPerMm = device.logicalDpiY() / 25.4;
    return page;
}

int paintPages(QPagedPaintDevice& device, const Page& page, const std::vector<Part>& parts,
               const QString& period, const QPageRanges& only) {
    std::vector<std::pair<const std::vector<Flow::Placed>*, const QString*>> pages;
    for (const Part& part : parts)
        for (const auto& placed : part.pages) pages.emplace_back(&placed, &part.room);
    const int count = static_cast<int>(pages.size());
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
        const auto& [placings, room] = pages[static_cast<std::size_t>(i)];
        for (const auto& placed : *placings) placed.painting(painter, placed.top);
        paintFooter(painter, page, period, i + 1, count, *room);
    }
    if (begun) painter.end();
    return count;
}

std::string pdfOf(const QString& title, const std::function<int(QPagedPaintDevice&)>& paint,
                  int& pages) {
    QByteArray bytes;
    {
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setResolution(kPdfResolution);
        writer.setPageLayout(
            QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF(0, 0, 0, 0)));
        writer.setTitle(title);
        writer.setCreator(QStringLiteral("Kalorvis"));
        pages = paint(writer);
    }
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

}  // namespace kalorvis::report_layout
