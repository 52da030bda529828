/*
 * Checks the dot display from two sides: the text it reports, and the glyphs read back from its
 * grabbed pixels. Most pixel tests go through render(), which forces the natural size, and
 * glyphShown(), which turns dots back into a glyph that can be compared with the font table. The
 * scaling test does its own sampling, and the font table is also checked without a widget. The
 * last test counts paints to show that only a visible change causes one.
 */
#include <gtest/gtest.h>

#include <ostream>

#include <QImage>
#include <set>

#include "platform/widgets/matrix_font.h"
#include "platform/widgets/vr_matrix.h"
#include "tests/qt/widgets_test_support.h"

namespace kalorvis {
namespace {

// Compared exactly with the grabbed pixels, so the dots must be drawn in these very colours,
// without smoothing.
const QColor kLit{166, 202, 240};
const QColor kUnlit{0, 0, 255};

// Top-left pixel of a dot at the natural size: a 5-pixel frame, cells 14
// pixels wide and 2 apart, dots 2 x 2 on a pitch of 3.
QPoint dotPixel(int cell, int column, int row) {
    // For example, cell 1, column 2, row 3 gives x = 5 + 16 + 6 = 27 and y = 5 + 9 = 14.
    return {5 + cell * 16 + column * 3, 5 + row * 3};
}

// The resize is required before reading glyphs, because dotPixel() is valid at the natural size
// only.
QImage render(VrMatrix& matrix) {
    matrix.resize(matrix.sizeHint());
    return matrix.grab().toImage();
}

// The glyph a rendered cell shows, read back dot by dot; fails the test on a
// dot that is neither the lit nor the unlit colour.
matrix_font::Glyph glyphShown(const QImage& image, int cell) {
    // Starts with all dots unlit. Column 0 goes to the highest of the kColumns bits, so the result
    // reads like the binary literals below: 0b01110 has columns 1 to 3 lit. A dot of a wrong
    // colour is reported but stays unlit in the result, and reading goes on.
    matrix_font::Glyph glyph{};
    for (int row = 0; row < matrix_font::kRows; ++row) {
        for (int column = 0; column < matrix_font::kColumns; ++column) {
            const QPoint at = dotPixel(cell, column, row);
            // Both pixels of the dot's diagonal, to catch an offset drawing.
            const QColor a = image.pixelColor(at);
            const QColor b = image.pixelColor(at + QPoint(1, 1));
            EXPECT_EQ(a, b) << "cell " << cell << " dot " << column << "," << row;
            if (a == kLit)
                glyph[row] |= static_cast<std::uint8_t>(1u << (matrix_font::kColumns - 1 - column));
            else
                EXPECT_EQ(a, kUnlit) << "cell " << cell << " dot " << column << "," << row;
        }
    }
    return glyph;
}

// The name becomes part of the test's name, so it has to be unique and made of letters and digits.
// The cell count may be zero or negative.
struct ShownCase {
    const char* name;
    int leds;
    QString text;
    QString shown;
};

// GoogleTest finds this by argument-dependent lookup and prints the case name instead of the raw
// bytes.
void PrintTo(const ShownCase& c, std::ostream* os) {
    *os << c.name;
}

class MatrixShownText : public ::testing::TestWithParam<ShownCase> {};

TEST_P(MatrixShownText, UpperCasesAndCutsToTheCells) {
    const ShownCase& c = GetParam();
    VrMatrix matrix(c.leds);
    matrix.setText(c.text);
    // The text is kept as it was set, in its own case and full length; only shownText() is
    // converted and cut.
    EXPECT_EQ(matrix.text(), c.text);
    EXPECT_EQ(matrix.shownText(), c.shown);
}

INSTANTIATE_TEST_SUITE_P(
    Texts, MatrixShownText,
    ::testing::Values(
        ShownCase{"Temperature", 11, " t: 21,5 c", " T: 21,5 C"},
        ShownCase{"ClockFillsEightCells", 8, "09:05:07", "09:05:07"},
        ShownCase{"TwelveHourClockLosesItsTail", 8, "9:05:07 pm", "9:05:07 "},
        ShownCase{"Empty", 8, "", ""}, ShownCase{"NoCells", 0, "abc", ""},
        ShownCase{"NegativeCellCountIsNoCells", -3, "abc", ""},
        ShownCase{"PolishLettersUpperCased", 8, QString::fromUtf8("źdźbło"),
                  QString::fromUtf8("ŹDŹBŁO")},
        // A sharp s has no one-letter capital: it keeps its single cell.
        ShownCase{"SharpSKeepsOneCell", 3, QString::fromUtf8("ßab"), QString::fromUtf8("ßAB")},
        // A character outside the basic plane is one cell, not two halves.
        ShownCase{"SurrogatePairIsOneCell", 2, QString::fromUtf8("😀ab"), QString::fromUtf8("😀A")}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

TEST(MatrixText, StartsDark) {
    VrMatrix matrix(8);
    EXPECT_EQ(matrix.text(), "");
    const QImage image = render(matrix);
    for (int cell = 0; cell < 8; ++cell)
        EXPECT_EQ(glyphShown(image, cell), matrix_font::kDarkGlyph) << "cell " << cell;
}

TEST(MatrixText, SizeHintIsTheWindowLayoutSize) {
    // 8 cells: 136 x 30 (clock, statistics); 11 cells: 184 x 30 (temperature).
    EXPECT_EQ(VrMatrix(8).sizeHint(), QSize(136, 30));
    // 11 cells take 5 + 11 * 14 + 10 * 2 + 5 = 184 pixels across, and 7 rows take 5 + 7 * 3 - 1 +
    // 5 = 30 down.
    EXPECT_EQ(VrMatrix(11).sizeHint(), QSize(184, 30));
}

struct CellCase {
    const char* name;
    char32_t character;
    matrix_font::Glyph expected;
};

void PrintTo(const CellCase& c, std::ostream* os) {
    *os << c.name;
}

class MatrixCell : public ::testing::TestWithParam<CellCase> {};

// The spaces on both sides show that the pattern neither spills over nor lands in the wrong cell.
TEST_P(MatrixCell, ShowsItsPatternBetweenDarkNeighbours) {
    const CellCase& c = GetParam();
    VrMatrix matrix(3);
    // The length of 1 is needed, as the single character has no terminating zero.
    matrix.setText(QStringLiteral(" ") + QString::fromUcs4(&c.character, 1) + QStringLiteral(" "));
    const QImage image = render(matrix);
    EXPECT_EQ(glyphShown(image, 0), matrix_font::kDarkGlyph);
    EXPECT_EQ(glyphShown(image, 1), c.expected);
    EXPECT_EQ(glyphShown(image, 2), matrix_font::kDarkGlyph);
}

// Capital A and minus are spelled out dot by dot. The cases that take their pattern from
// glyphFor() check the choice of glyph and its drawing, not its shape in the font.
INSTANTIATE_TEST_SUITE_P(
    Characters, MatrixCell,
    ::testing::Values(
        CellCase{"CapitalA", U'A', {0b01110, 0b10001, 0b10001, 0b10001, 0b11111, 0b10001, 0b10001}},
        CellCase{"SmallAShownAsCapital", U'a', matrix_font::glyphFor(U'A')},
        CellCase{"Digit", U'7', matrix_font::glyphFor(U'7')},
        CellCase{"Minus", U'-', {0, 0, 0, 0b11111, 0, 0, 0}},
        CellCase{"Comma", U',', matrix_font::glyphFor(U',')},
        CellCase{"Colon", U':', matrix_font::glyphFor(U':')},
        CellCase{"Tilde", U'~', matrix_font::glyphFor(U'~')},
        CellCase{"Tab", U'\t', matrix_font::kDarkGlyph},
        CellCase{"NarrowNoBreakSpace", U'\u202F', matrix_font::kDarkGlyph},
        CellCase{"AccentedLetter", U'\u00E9', matrix_font::kUnknownGlyph},
        CellCase{"ControlCharacter", U'\x01', matrix_font::kUnknownGlyph},
        CellCase{"Delete", U'\x7F', matrix_font::kUnknownGlyph}),
    [](const auto& tpi) { return std::string(tpi.param.name); });

TEST(MatrixText, CellsPastTheTextAndSpacesStayDark) {
    VrMatrix matrix(11);
    matrix.setText(" T: 21,5 C");
    const QImage image = render(matrix);
    const QString shown = matrix.shownText();
    for (int cell = 0; cell < 11; ++cell) {
        // The length test must come first, since cell 10 lies past the 10-character text and may
        // not be indexed. Cells 0, 3, 8 and 10 are expected dark; comparing the two booleans also
        // requires the other cells to show something.
        const bool dark = cell >= shown.size() || shown[cell] == QLatin1Char(' ');
        EXPECT_EQ(glyphShown(image, cell) == matrix_font::kDarkGlyph, dark) << "cell " << cell;
    }
}

TEST(MatrixText, ScalesWithTheWidget) {
    // Twice the size: each dot is 4 x 4 and still in its place.
    VrMatrix matrix(2);
    matrix.setText("A.");
    matrix.resize(matrix.sizeHint() * 2);
    const QImage image = matrix.grab().toImage();
    const matrix_font::Glyph& a = matrix_font::glyphFor(U'A');
    for (int row = 0; row < matrix_font::kRows; ++row)
        for (int column = 0; column < matrix_font::kColumns; ++column) {
            // The dot at (5, 5) moves to (10, 10) at twice the size and is sampled at (12, 12),
            // inside its 4 x 4 square.
            const QPoint centre = dotPixel(0, column, row) * 2 + QPoint(2, 2);
            EXPECT_EQ(image.pixelColor(centre), matrix_font::isLit(a, column, row) ? kLit : kUnlit)
                << column << "," << row;
        }
}

// The range holds the small letters too, so the font needs separate patterns for 'a' and 'A' even
// though the display shows capitals.
TEST(MatrixFont, EveryPrintableCharacterHasItsOwnPattern) {
    std::set<matrix_font::Glyph> seen;
    for (char32_t c = 0x21; c <= 0x7E; ++c) {
        const matrix_font::Glyph& glyph = matrix_font::glyphFor(c);
        EXPECT_NE(glyph, matrix_font::kDarkGlyph) << static_cast<char>(c);
        EXPECT_NE(glyph, matrix_font::kUnknownGlyph) << static_cast<char>(c);
        // No bit may be set beyond the columns: with 5 columns each row stays below 32.
        for (std::uint8_t row : glyph) EXPECT_LT(row, 1u << matrix_font::kColumns);
        // insert() reports false in second when an equal glyph is already in the set.
        EXPECT_TRUE(seen.insert(glyph).second)
            << "pattern of " << static_cast<char>(c) << " repeats an earlier one";
    }
    EXPECT_EQ(matrix_font::glyphFor(U' '), matrix_font::kDarkGlyph);
}

TEST(MatrixRepaint, OnlyWhenTheShownTextChanges) {
    using namespace widget_testing;
    VrMatrix matrix(4);
    matrix.resize(matrix.sizeHint());
    PaintCounter paints(&matrix);
    ASSERT_TRUE(showAndSettle(matrix, paints));

    matrix.setText("");  // the text it starts with
    // Gives a repaint that might have been queued the time to arrive before the count is read.
    pumpFor(100);
    EXPECT_EQ(paints.count, 0);

    matrix.setText("ab");
    EXPECT_TRUE(pumpUntil([&] { return paints.count > 0; }));
    paints.count = 0;
    matrix.setText("ab");
    pumpFor(100);
    EXPECT_EQ(paints.count, 0);

    // The first four characters differ from what is shown now, so this one must repaint.
    matrix.setText("abcdEFGH");
    EXPECT_TRUE(pumpUntil([&] { return paints.count > 0; }));
    paints.count = 0;
    matrix.setText("abcdXYZ");  // only the tail the cells do not show differs
    pumpFor(100);
    EXPECT_EQ(paints.count, 0);
    // Skipping the repaint must not skip storing the new text.
    EXPECT_EQ(matrix.text(), "abcdXYZ");
}

}  // namespace
}  // namespace kalorvis
