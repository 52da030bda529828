/*
 * Checks two byte-level helpers with a table each: one turns CR, LF and CRLF breaks into CRLF, the
 * other cuts a text at its first zero byte.
 */
#include "report/line_breaks.h"

#include <gtest/gtest.h>

#include <string>

namespace kalorvis {
namespace {

struct BreakCase {
    const char* name;
    std::string bytes;
    std::string expected;
};

class LineBreaks : public ::testing::TestWithParam<BreakCase> {};

TEST_P(LineBreaks, BecomeCrLf) {
    EXPECT_EQ(normaliseLineBreaks(GetParam().bytes), GetParam().expected);
}

// A CRLF pair is one break; a CR or LF outside a pair is a break of its own. So CR CR LF gives two
// breaks, a lone CR and a pair, and LF CR gives two as well, since that order is no pair.
INSTANTIATE_TEST_SUITE_P(
    Files, LineBreaks,
    ::testing::Values(
        BreakCase{"CrLfKept", "a\r\nb\r\n", "a\r\nb\r\n"},
        BreakCase{"LfLf", "a\nb\n", "a\r\nb\r\n"}, BreakCase{"LoneCr", "a\rb", "a\r\nb"},
        BreakCase{"CrCrLf", "a\r\r\nb", "a\r\n\r\nb"}, BreakCase{"LfCr", "a\n\rb", "a\r\n\r\nb"},
        BreakCase{"CrAtEnd", "a\r", "a\r\n"}, BreakCase{"NoBreakAtEnd", "a\r\nlast", "a\r\nlast"},
        BreakCase{"OnlyBreaks", "\n\n\r\r", "\r\n\r\n\r\n\r\n"}, BreakCase{"Empty", "", ""},
        BreakCase{"HighBytesKept", "\xB0\n\xF1", "\xB0\r\n\xF1"}),
    [](const ::testing::TestParamInfo<BreakCase>& p) { return p.param.name; });

struct ZeroCase {
    const char* name;
    std::string bytes;
    std::string expected;
};

class ZeroByte : public ::testing::TestWithParam<ZeroCase> {};

TEST_P(ZeroByte, EndsTheText) {
    EXPECT_EQ(untilZeroByte(GetParam().bytes), GetParam().expected);
}

// The explicit lengths are needed because a std::string made from a bare literal ends at its first
// zero byte: the second row would hold just "ab" and pass without any cutting.
INSTANTIATE_TEST_SUITE_P(Files, ZeroByte,
                         ::testing::Values(ZeroCase{"None", "abc", "abc"},
                                           ZeroCase{"InTheMiddle", std::string("ab\0cd\0e", 7),
                                                    "ab"},
                                           ZeroCase{"First", std::string("\0abc", 4), ""},
                                           ZeroCase{"Last", std::string("abc\0", 4), "abc"}),
                         [](const ::testing::TestParamInfo<ZeroCase>& p) { return p.param.name; });

}  // namespace
}  // namespace kalorvis
