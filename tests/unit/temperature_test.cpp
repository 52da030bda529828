/*
 * Checks the conversion of the recorder's 16-bit words, in tenths of a degree, to TempValue, which
 * counts ten-thousandths, and the writing of such a value as the shortest decimal text with a
 * given separator.
 */
#include "model/temperature.h"

#include <gtest/gtest.h>

#include <limits>

namespace kalorvis {
namespace {

struct TextCase {
    std::int16_t word;
    const char* comma;
    const char* dot;
};

class TemperatureTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(TemperatureTextTest, ShortestDecimalFormWithGivenSeparator) {
    const TextCase& c = GetParam();
    EXPECT_EQ(temperatureText(wordToTemperature(c.word), ","), c.comma);
    EXPECT_EQ(temperatureText(wordToTemperature(c.word), "."), c.dot);
}

// For -5 the whole part is 0 and carries no sign, so the minus must come from the value itself.
INSTANTIATE_TEST_SUITE_P(Words, TemperatureTextTest,
                         ::testing::Values(TextCase{215, "21,5", "21.5"}, TextCase{210, "21", "21"},
                                           TextCase{-53, "-5,3", "-5.3"}, TextCase{5, "0,5", "0.5"},
                                           TextCase{-5, "-0,5", "-0.5"}, TextCase{0, "0", "0"},
                                           TextCase{-1000, "-100", "-100"},
                                           TextCase{32767, "3276,7", "3276.7"},
                                           TextCase{-32768, "-3276,8", "-3276.8"}));

TEST(TemperatureText, FractionOfFourDigitsDropsOnlyTrailingZeros) {
    // The remainder 2500 loses its zeros and leaves "25", while in 10 the remainder 0010 must keep
    // its leading zeros to give "001".
    EXPECT_EQ(temperatureText(212500, ","), "21,25");
    EXPECT_EQ(temperatureText(-1, ","), "-0,0001");
    EXPECT_EQ(temperatureText(10, ","), "0,001");
}

TEST(TemperatureText, ExtremesOfTheValueTypeDoNotOverflow) {
    // The lowest value has no positive counterpart in its own type, so negating it there to get
    // the digits would overflow.
    EXPECT_EQ(temperatureText(std::numeric_limits<TempValue>::min(), "."), "-922337203685477.5808");
}

TEST(WordToTemperature, IsExactTenths) {
    EXPECT_EQ(wordToTemperature(32767), 32767000);
    EXPECT_EQ(wordToTemperature(-32768), -32768000);
    EXPECT_EQ(wordToTemperature(-53), -53000);
}

}  // namespace
}  // namespace kalorvis
