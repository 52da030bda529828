/*
 * Checks how a temperature is shown: as a whole number for the meter, and as text for the display
 * and the title. Inputs mostly go through wordToTemperature, which takes tenths of a degree.
 */
#include "device/reading_display.h"

#include <gtest/gtest.h>

namespace kalorvis {
namespace {

// Both fields are TempValue, but value counts ten-thousandths of a degree and expected whole
// degrees: 25001 is 2.5001 and gives 3.
struct MeterCase {
    TempValue value;
    TempValue expected;
};

class MeterPositionTest : public ::testing::TestWithParam<MeterCase> {};

TEST_P(MeterPositionTest, RoundsHalfToEvenOnTheInteger) {
    EXPECT_EQ(meterPosition(GetParam().value), GetParam().expected);
}

// Ties go to the even neighbour on both sides of zero: 22.5 gives 22, 21.5 also 22, and -1.5 gives
// -2.
INSTANTIATE_TEST_SUITE_P(
    Values, MeterPositionTest,
    ::testing::Values(MeterCase{wordToTemperature(215), 22}, MeterCase{wordToTemperature(225), 22},
                      MeterCase{wordToTemperature(-5), 0}, MeterCase{wordToTemperature(-15), -2},
                      MeterCase{wordToTemperature(-25), -2}, MeterCase{wordToTemperature(5), 0},
                      MeterCase{wordToTemperature(15), 2}, MeterCase{wordToTemperature(270), 27},
                      MeterCase{wordToTemperature(-53), -5}, MeterCase{wordToTemperature(-56), -6},
                      MeterCase{wordToTemperature(54), 5}, MeterCase{wordToTemperature(600), 60},
                      MeterCase{wordToTemperature(-400), -40},
                      MeterCase{wordToTemperature(32767), 3277},
                      MeterCase{wordToTemperature(-32768), -3277},
                      // Just off the half: no tie, plain nearest.
                      MeterCase{25001, 3}, MeterCase{-25001, -3}, MeterCase{24999, 2},
                      MeterCase{-4999, 0}));

TEST(ReadingTexts, DisplayAndTitleCarryTheLocaleSeparatorAndUnits) {
    EXPECT_EQ(readingDisplayText(wordToTemperature(-53), ","), " T: -5,3 C");
    EXPECT_EQ(readingDisplayText(wordToTemperature(270), ","), " T: 27 C");
    // The literal is split because a hex escape takes every hex digit that follows: "\xB0C" would
    // be read as one escape.
    EXPECT_EQ(readingTitleText(wordToTemperature(270), ","),
              "T: 27 \xC2\xB0"
              "C");
    EXPECT_EQ(readingTitleText(wordToTemperature(215), "."),
              "T: 21.5 \xC2\xB0"
              "C");
}

}  // namespace
}  // namespace kalorvis
