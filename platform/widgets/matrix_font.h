#pragma once

#include <array>
#include <cstdint>

namespace kalorvis::matrix_font {

inline constexpr int kColumns = 5;
inline constexpr int kRows = 7;

// One character as seven rows from the top; in each row bit 4 is the leftmost
// dot and bit 0 the rightmost.
using Glyph = std::array<std::uint8_t, kRows>;

// All dots dark.
inline constexpr Glyph kDarkGlyph{};
// Shown for a character the font has no pattern for (outside printable 7-bit
// ASCII): a small block in the middle of the cell, so the cell reads as
// "something is here" without pretending to be a letter.
inline constexpr Glyph kUnknownGlyph{0b00000, 0b00000, 0b01110, 0b01110, 0b01110, 0b00000, 0b00000};

// The pattern for a code point: printable ASCII (0x20..0x7E) from the table,
// everything else kUnknownGlyph.
const Glyph& glyphFor(char32_t codePoint);

constexpr bool isLit(const Glyph& glyph, int column, int row) {
    return (glyph[row] >> (kColumns - 1 - column)) & 1u;
}

}  // namespace kalorvis::matrix_font
