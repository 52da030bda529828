#include "platform/widgets/vr_matrix.h"

#include <QPainter>
#include <algorithm>

#include "platform/widgets/display_frame.h"
#include "platform/widgets/matrix_font.h"

namespace kalorvis {
namespace {
// Geometry at 96 dpi; the drawing is scaled to the widget's actual size.
constexpr int kCellWidth = 14;
constexpr int kCellHeight = 20;
constexpr int kCellGap = 2;
constexpr int kDot = 2;  // a dot is 2 x 2 ...
constexpr int kDotPitch =
    3;  // ... with one dark pixel between dots: 5 x 3 - 1 = 14, 7 x 3 - 1 = 20
static_assert(matrix_font::kColumns * kDotPitch - 1 == kCellWidth);
static_assert(matrix_font::kRows * kDotPitch - 1 == kCellHeight);

QSize naturalSize(int leds) {
    const int cells = leds * kCellWidth + std::max(0, leds - 1) * kCellGap;
    return {cells + 2 * kDisplayFrameUnits, kCellHeight + 2 * kDisplayFrameUnits};
}

// Upper-cases one character at a time so that every character keeps exactly
// one cell (QString::toUpper would turn a German sharp s into two letters).
std::vector<char32_t> cellsOf(const QString& text, int leds) {
    std::vector<char32_t> cells;
    for (char32_t c : text.toUcs4()) {
        if (static_cast<int>(cells.size()) >= leds) break;
        cells.push_back(QChar::toUpper(c));
    }
    return cells;
}

const matrix_font::Glyph& glyphOf(char32_t c) {
    // Spaces of every kind (including the narrow no-break space some locales
    // put in a time text) are dark cells.
    if (QChar::isSpace(c)) return matrix_font::kDarkGlyph;
    return matrix_font::glyphFor(c);
}
}  // namespace

VrMatrix::VrMatrix(int leds, QWidget* parent) : QWidget(parent), leds_(std::max(0, leds)) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void VrMatrix::setText(const QString& text) {
    if (text == text_) return;
    text_ = text;
    std::vector<char32_t> cells = cellsOf(text_, leds_);
    // Only what the cells show matters for the picture.
    if (cells == cells_) return;
    cells_ = std::move(cells);
    update();
}

QString VrMatrix::shownText() const {
    return QString::fromUcs4(cells_.data(), static_cast<qsizetype>(cells_.size()));
}

QSize VrMatrix::sizeHint() const {
    return naturalSize(leds_);
}

void VrMatrix::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QSize natural = naturalSize(leds_);
    const qreal sx = width() / static_cast<qreal>(natural.width());
    const qreal sy = height() / static_cast<qreal>(natural.height());
    p.scale(sx, sy);
    const QRectF face = drawDisplayFrame(p, QRectF(QPointF(0, 0), natural), 1.0);

    // Large displays get round dots; at the usual size square 2 x 2 dots are crisper.
    const bool roundDots = std::min(sx, sy) >= 2.0;
    if (roundDots) p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    for (int cell = 0; cell < leds_; ++cell) {
        const matrix_font::Glyph& glyph = cell < static_cast<int>(cells_.size())
                                              ? glyphOf(cells_[cell])
                                              : matrix_font::kDarkGlyph;
        const qreal left = face.left() + cell * (kCellWidth + kCellGap);
        for (int row = 0; row < matrix_font::kRows; ++row) {
            for (int column = 0; column < matrix_font::kColumns; ++column) {
                const QRectF dot(left + column * kDotPitch, face.top() + row * kDotPitch, kDot,
                                 kDot);
                const QColor& colour = matrix_font::isLit(glyph, column, row) ? high_ : low_;
                if (roundDots) {
                    p.setBrush(colour);
                    p.drawEllipse(dot);
                } else {
                    p.fillRect(dot, colour);
                }
            }
        }
    }
}

}  // namespace kalorvis
