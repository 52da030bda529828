/*
 * Turns a reading into a tray icon in two steps. trayText reduces the temperature to a short
 * string, and trayPicture paints that string on a rounded square whose colour follows from the
 * TrayLook. The filter for drawable characters and the drawing loop both find their patterns
 * through trayGlyph in one constant table, so nothing is kept between calls.
 */
#include "graphics/tray_picture.h"

#include <QColor>
#include <QPainter>
#include <algorithm>
#include <cmath>
#include <cstring>

#include "device/reading_display.h"

namespace kalorvis {

namespace {

constexpr int kGlyphColumns = 3;
constexpr int kGlyphRows = 5;
// Above and below these whole degrees the icon shows "HI" or "LO".
constexpr TempValue kHighestShown = 999;
constexpr TempValue kLowestShown = -99;

struct Glyph {
    char c;
    // Adjacent literals join into one string of 15 cells, so the cell in row r and column c is at
    // r * kGlyphColumns + c; a row of another length would shift the rows after it.
    const char* rows;  // kGlyphRows rows of kGlyphColumns cells
};

constexpr Glyph kGlyphs[] = {
    {'0',
     "###"
     "#.#"
     "#.#"
     "#.#"
     "###"},
    {'1',
     ".#."
     "##."
     ".#."
     ".#."
     "###"},
    {'2',
     "###"
     "..#"
     "###"
     "#.."
     "###"},
    {'3',
     "###"
     "..#"
     ".##"
     "..#"
     "###"},
    {'4',
     "#.#"
     "#.#"
     "###"
     "..#"
     "..#"},
    {'5',
     "###"
     "#.."
     "###"
     "..#"
     "###"},
    {'6',
     "###"
     "#.."
     "###"
     "#.#"
     "###"},
    {'7',
     "###"
     "..#"
     ".#."
     ".#."
     ".#."},
    {'8',
     "###"
     "#.#"
     "###"
     "#.#"
     "###"},
    {'9',
     "###"
     "#.#"
     "###"
     "..#"
     "###"},
    {'-',
     "..."
     "..."
     "###"
     "..."
     "..."},
    {'H',
     "#.#"
     "#.#"
     "###"
     "#.#"
     "#.#"},
    {'I',
     "###"
     ".#."
     ".#."
     ".#."
     "###"},
    {'L',
     "#.."
     "#.."
     "#.."
     "#.."
     "###"},
    {'O',
     "###"
     "#.#"
     "#.#"
     "#.#"
     "###"},
};

QColor faceColour(TrayLook look) {
    switch (look) {
        case TrayLook::Alarm:
            return QColor(0xd0, 0x10, 0x10);
        case TrayLook::Unknown:
            return QColor(0x60, 0x60, 0x60);
        case TrayLook::Normal:
            break;
    }
    return QColor(0x10, 0x20, 0x40);
}

}  // namespace

std::string trayText(std::optional<TempValue> value) {
    if (!value) return "--";
    const TempValue degrees = meterPosition(*value);
    // Both limits are tested on the number that would be printed, so what passes has at most three
    // characters, as in 999 or -99.
    if (degrees > kHighestShown) return "HI";
    if (degrees < kLowestShown) return "LO";
    return std::to_string(degrees);
}

const char* trayGlyph(char c) {
    for (const Glyph& g : kGlyphs)
        if (g.c == c) return g.rows;
    return nullptr;
}

QImage trayPicture(const std::string& text, TrayLook look, int size) {
    QImage image(size, size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setPen(Qt::NoPen);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setBrush(faceColour(look));
    const qreal corner = size / 8.0;
    painter.drawRoundedRect(QRectF(0, 0, size, size), corner, corner);
    painter.setRenderHint(QPainter::Antialiasing, false);

    // Characters without a pattern are dropped before the layout, so they take up no width and the
    // lookup in the drawing loop can't give nullptr.
    std::string shown;
    for (char c : text)
        if (trayGlyph(c)) shown += c;
    if (shown.empty()) return image;

    // One pixel of face around the digits and between two characters; the
    // cells share the rest, never narrower than a pixel, at most square.
    const int margin = 1;
    const int gap = 1;
    const int count = static_cast<int>(shown.size());
    const qreal inner = size - 2 * margin;
    const qreal rowHeight = inner / kGlyphRows;
    // At size 16 with three characters, inner is 14 and rowHeight 2.8; the width allows (14 - 2) /
    // 9 = 1.33, so cells are narrower than high. A single character would have 4.67 and is held to
    // 2.8.
    const qreal columnWidth =
        std::min(rowHeight, (inner - (count - 1) * gap) / (count * kGlyphColumns));
    const qreal glyphWidth = columnWidth * kGlyphColumns;
    const qreal textWidth = count * glyphWidth + (count - 1) * gap;
    const qreal left = margin + (inner - textWidth) / 2;

    painter.setBrush(Qt::white);
    for (int i = 0; i < count; ++i) {
        const char* rows = trayGlyph(shown[static_cast<std::size_t>(i)]);
        const qreal x0 = left + i * (glyphWidth + gap);
        for (int r = 0; r < kGlyphRows; ++r) {
            // Neighbouring rows round the same boundary, so they meet without a hole or an
            // overlap. At size 16 the boundaries are 1, 4, 7, 9, 12 and 15: the middle row is 2
            // pixels high, the others 3.
            const int top = static_cast<int>(std::lround(margin + r * rowHeight));
            const int bottom = static_cast<int>(std::lround(margin + (r + 1) * rowHeight));
            for (int c = 0; c < kGlyphColumns; ++c) {
                if (rows[r * kGlyphColumns + c] != '#') continue;
                const int x = static_cast<int>(std::lround(x0 + c * columnWidth));
                const int right = static_cast<int>(std::lround(x0 + (c + 1) * columnWidth));
                painter.drawRect(QRect(x, top, std::max(1, right - x), bottom - top));
            }
        }
    }
    return image;
}

}  // namespace kalorvis
