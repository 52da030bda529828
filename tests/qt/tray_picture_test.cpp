// The tray icon's picture: the digits it draws can be read back from the
// pixels at 22 and at 16 pixels, each character a 3 x 5 pattern of whole
// cells with a dark column between two characters.

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <string>
#include <vector>

#include "graphics/tray_picture.h"

namespace kalorvis {
namespace {

// The patterns as a reader expects them, written out here rather than taken
// from the drawing code.
const std::vector<std::pair<char, std::string>> kExpected = {
    {'0', "####.##.##.####"}, {'1', ".#.##..#..#.###"}, {'2', "###..#####..###"},
    {'3', "###..#.##..####"}, {'4', "#.##.####..#..#"}, {'5', "####..###..####"},
    {'6', "####..####.####"}, {'7', "###..#.#..#..#."}, {'8', "####.#####.####"},
    {'9', "####.####..####"}, {'-', "......###......"}, {'H', "#.##.#####.##.#"},
    {'I', "###.#..#..#.###"}, {'L', "#..#..#..#..###"}, {'O', "####.##.##.####"},
};

bool lit(const QImage& image, int x, int y) {
    const QColor c = image.pixelColor(x, y);
    return c.red() > 200 && c.green() > 200 && c.blue() > 200;
}

// Reads the characters back: columns holding a lit pixel form a character,
// split by fully dark columns; each character is sampled at the middle of
// its 3 x 5 cells, the rows spanning the icon's height but for one pixel of
// face above and below (checked below).
std::string readBack(const QImage& image) {
    const int size = image.width();
    std::vector<bool> column(static_cast<std::size_t>(size), false);
    for (int x = 0; x < size; ++x)
        for (int y = 0; y < size; ++y)
            if (lit(image, x, y)) column[static_cast<std::size_t>(x)] = true;
    std::string text;
    const int top = 1;
    const double rowHeight = (size - 2) / 5.0;
    for (int x = 0; x < size;) {
        if (!column[static_cast<std::size_t>(x)]) {
            ++x;
            continue;
        }
        int end = x;
        while (end < size && column[static_cast<std::size_t>(end)]) ++end;
        const double cellWidth = (end - x) / 3.0;
        std::string cells;
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c)
                cells += lit(image, x + static_cast<int>(cellWidth * (c + 0.5)),
                             top + static_cast<int>(rowHeight * (r + 0.5)))
                             ? '#'
                             : '.';
        char found = '?';
        for (const auto& [ch, pattern] : kExpected)
            if (pattern == cells && found == '?') found = ch;
        text += found;
        x = end;
    }
    return text;
}

TEST(TrayPicture, WholeDegreesOrAWordThatFits) {
    struct Row {
        std::optional<TempValue> value;
        std::string text;
    };
    const Row rows[] = {
        {std::nullopt, "--"}, {215000, "22"},   {225000, "22"},  {-25000, "-2"},
        {-180000, "-18"},     {0, "0"},         {80000, "8"},    {9994000, "999"},
        {-990000, "-99"},     {-995000, "LO"},  {9995000, "HI"}, {32767000, "HI"},
        {-32768000, "LO"},    {1000000, "100"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(trayText(row.value), row.text) << (row.value ? *row.value : -1);
}

TEST(TrayPicture, DigitsReadBackAt22And16Pixels) {
    const char* texts[] = {"8",  "21", "-18", "-5", "100", "999", "0",
                           "47", "36", "-99", "HI", "LO",  "--"};
    for (int size : {22, 16}) {
        for (const char* text : texts) {
            for (TrayLook look : {TrayLook::Normal, TrayLook::Alarm, TrayLook::Unknown}) {
                const QImage image = trayPicture(text, look, size);
                ASSERT_EQ(image.width(), size);
                // The O of "LO" is drawn as a zero.
                std::string expected = text;
                for (char& c : expected)
                    if (c == 'O') c = '0';
                EXPECT_EQ(readBack(image), expected) << "size " << size << " text " << text;
            }
        }
    }
}

TEST(TrayPicture, DigitsFillTheIconsHeightAndAlarmIsRed) {
    for (int size : {22, 16}) {
        const QImage image = trayPicture("-18", TrayLook::Alarm, size);
        int top = size, bottom = -1, left = size, right = -1;
        for (int x = 0; x < size; ++x)
            for (int y = 0; y < size; ++y)
                if (lit(image, x, y)) {
                    top = std::min(top, y);
                    bottom = std::max(bottom, y);
                    left = std::min(left, x);
                    right = std::max(right, x);
                }
        // One pixel of face above and below, nothing more.
        EXPECT_EQ(top, 1) << size;
        EXPECT_EQ(bottom, size - 2) << size;
        EXPECT_GE(right - left + 1, size - 4) << size;
        const QColor face = image.pixelColor(size / 2, 0);
        EXPECT_GT(face.red(), 150);
        EXPECT_LT(face.green(), 60);
        const QColor normal = trayPicture("-18", TrayLook::Normal, size).pixelColor(size / 2, 0);
        EXPECT_LT(normal.red(), 60);
    }
}

}  // namespace
}  // namespace kalorvis
