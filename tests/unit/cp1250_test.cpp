/*
 * Checks the conversion between UTF-8 and the Windows-1250 code page in both directions.
 * Characters that have a byte must map to it and back, first for chosen letters and then for the
 * bytes 1 to 255. Text that has no byte, or isn't valid UTF-8, must turn into question marks.
 */
#include "report/cp1250.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace kalorvis {
namespace {

// One text in both encodings; the same row serves both directions.
struct CharacterCase {
    const char* utf8;
    std::string bytes;
};

class Cp1250Characters : public ::testing::TestWithParam<CharacterCase> {};

TEST_P(Cp1250Characters, MapBothWays) {
    const CharacterCase& c = GetParam();
    EXPECT_EQ(utf8ToCp1250(c.utf8), c.bytes);
    EXPECT_EQ(cp1250ToUtf8(c.bytes), c.utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Letters, Cp1250Characters,
    ::testing::Values(CharacterCase{"°", "\xB0"}, CharacterCase{"ń", "\xF1"},
                      CharacterCase{"ź", "\x9F"}, CharacterCase{"€", "\x80"},
                      CharacterCase{"Ś", "\x8C"}, CharacterCase{"ˇ", "\xA1"},
                      CharacterCase{"˙", "\xFF"}, CharacterCase{"\u00A0", "\xA0"},
                      CharacterCase{"Zażółć gęślą jaźń ŻÓŁĆ ĘŚĄŹŃ",
                                    "Za\xBF\xF3\xB3\xE6 g\xEA\x9C"
                                    "l\xB9 ja\x9F\xF1 \xAF\xD3\xA3\xC6 \xCA\x8C\xA5\x8F\xD1"},
                      // The bytes the code page leaves unassigned.
                      CharacterCase{"\u0081", "\x81"}, CharacterCase{"\u0083", "\x83"},
                      CharacterCase{"\u0088", "\x88"}, CharacterCase{"\u0090", "\x90"},
                      CharacterCase{"\u0098", "\x98"}));

// Every byte but zero is one character, and comes back as the same byte.
TEST(Cp1250, EveryNonZeroByteSurvivesTheRoundTrip) {
    // Built as one string, so neighbouring bytes also show that no character runs into the next.
    std::string allBytes;
    for (int b = 1; b < 256; ++b) allBytes.push_back(static_cast<char>(b));
    const std::string text = cp1250ToUtf8(allBytes);
    EXPECT_EQ(utf8ToCp1250(text), allBytes);

    // Now each byte is converted alone; 255 different results mean that no two bytes share a
    // character.
    std::set<std::string> distinct;
    for (int b = 1; b < 256; ++b)
        distinct.insert(cp1250ToUtf8(std::string(1, static_cast<char>(b))));
    EXPECT_EQ(distinct.size(), 255u);
}

// These rows go one way, since a question mark can't be turned back into what it replaced.
struct UnmappableCase {
    const char* name;
    std::string utf8;
    std::string bytes;
};

class Cp1250Unmappable : public ::testing::TestWithParam<UnmappableCase> {};

TEST_P(Cp1250Unmappable, BecomesAQuestionMark) {
    EXPECT_EQ(utf8ToCp1250(GetParam().utf8), GetParam().bytes);
}

// A valid character gives one question mark however long it is, so the four bytes of U+1F600
// become one. Invalid input gives one for each byte, so the three bytes of a surrogate become
// three, and reading goes on at the next byte: the z after a stray \x80 is kept. U+00F1 must not
// pass as byte F1, which is "ń" in this code page. U+0085 has no byte, because 85 is taken by the
// ellipsis.
INSTANTIATE_TEST_SUITE_P(
    Characters, Cp1250Unmappable,
    ::testing::Values(UnmappableCase{"Latin1OnlyLetter", "a\u00F1b", "a?b"},
                      UnmappableCase{"Cyrillic", "Ж", "?"},
                      UnmappableCase{"OutsideBasicPlane", "x\U0001F600y", "x?y"},
                      UnmappableCase{"C1ControlWithoutByte", "\u0085", "?"},
                      UnmappableCase{"CutShortSequence", "a\xC5", "a?"},
                      UnmappableCase{"StrayContinuation", "\x80z", "?z"},
                      UnmappableCase{"OverlongSlash", "\xC0\xAF", "??"},
                      UnmappableCase{"Surrogate", "\xED\xA0\x80", "???"}),
    [](const ::testing::TestParamInfo<UnmappableCase>& p) { return p.param.name; });

}  // namespace
}  // namespace kalorvis
