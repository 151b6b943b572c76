/*
 * Checks ParseNumber and FormatNumber, mostly through tables of exact results. ParseNumber returns
 * a status and writes the value through its second argument; FormatNumber turns a value, a width
 * and a number of decimals into text. Powers of ten too large for simple exact comparison are
 * checked by logarithm or against strtold.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "data/NumberText.h"

namespace {

struct ParseCase {
    std::string text;
    // Checked for failing texts too, where it is what the parser had gathered when it stopped.
    Extended value;
    // 0 when the whole text was taken, otherwise the position, counted from 1, of the first
    // character that does not fit. A text that ends too early gives its length plus 1, as "-"
    // gives 2.
    std::int32_t status;
};

class ParseNumberTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseNumberTable, GivesValueAndStatus) {
    const ParseCase& c = GetParam();
    // No row expects -999, so a parse that leaves the value unwritten fails.
    Extended value = -999;
    EXPECT_EQ(ParseNumber(c.text, value), c.status) << '"' << c.text << '"';
    EXPECT_EQ(value, c.value) << '"' << c.text << '"';
}

// On failure the value is the bare digits, with point, sign and exponent not applied: "3.75 "
// stops at the blank in position 5 with 375, and "-5 " gives 5. Leading blanks are skipped but a
// tab is not. The limit on the power looks at the exponent and not at the digits, so "0e5119" is 0
// while "0e5120" is infinity, still with status 0.
INSTANTIATE_TEST_SUITE_P(
    Examples, ParseNumberTable,
    ::testing::Values(ParseCase{"", 0, 1}, ParseCase{"40", 40, 0}, ParseCase{" 40", 40, 0}, ParseCase{"40 ", 40, 3},
                      ParseCase{"-5", -5, 0}, ParseCase{"-5 ", 5, 3}, ParseCase{"12.5", 12.5L, 0},
                      ParseCase{"12,5", 12, 3}, ParseCase{"3.75 ", 375, 5}, ParseCase{"abc", 0, 1},
                      ParseCase{"5.", 5, 3}, ParseCase{".5", 0.5L, 0}, ParseCase{"1e3", 1000, 0},
                      ParseCase{"1.5E-2", 0.015L, 0}, ParseCase{"e5", 0, 0}, ParseCase{"1.2.3", 12, 4},
                      ParseCase{"   ", 0, 4}, ParseCase{" ", 0, 2},
                      // Signs, exponents and where a text stops fitting.
                      ParseCase{"+7", 7, 0}, ParseCase{"-", 0, 2}, ParseCase{"  +", 0, 4}, ParseCase{"\t5", 0, 1},
                      ParseCase{"--5", 0, 2}, ParseCase{"12e", 12, 4}, ParseCase{"12e+", 12, 5},
                      ParseCase{"12ex", 12, 4}, ParseCase{"1.5e2x", 15, 6}, ParseCase{"2E+2", 200, 0},
                      ParseCase{"-.25", -0.25L, 0}, ParseCase{"0.1", 0.1L, 0}, ParseCase{"3.14159", 3.14159L, 0},
                      ParseCase{"12.50", 12.5L, 0}, ParseCase{"1e39", 1e39L, 0},
                      // The 5120 limit on the power of ten.
                      ParseCase{"0e5119", 0, 0}, ParseCase{"1e-5120", 0, 0}, ParseCase{"0e5120", HUGE_VALL, 0},
                      ParseCase{"-1e6000", -HUGE_VALL, 0}));

TEST(ParseNumber, LargeNegativePowersUseThe512Table) {
    // 10^300 divided by 10^5119 is tiny but not zero; at 10^5120 the limit gives 0.
    const std::string digits = "1" + std::string(300, '0');
    // With e-5120 the true result, 10^-4820, is hardly smaller than the one accepted before it. It
    // becomes 0 because of the exponent written, not because of its size.
    Extended value = 0;
    ASSERT_EQ(ParseNumber(digits + "e-5119", value), 0);
    EXPECT_GT(value, 0.0L);
    // The logarithm should be 300 - 5119 = -4819. Comparing the values themselves with a tolerance
    // would accept almost any tiny number.
    EXPECT_NEAR(std::log10(value), -4819.0L, 1e-9L);
    ASSERT_EQ(ParseNumber(digits + "e-5120", value), 0);
    EXPECT_EQ(value, 0.0L);
}

TEST(ParseNumber, PowersAcrossTheTablesStayClose) {
    // The powers lie on both sides of 32 and 512, and each is tried as a multiplication and as a
    // division.
    for (int p : {28, 31, 32, 33, 100, 511, 512, 513, 1000, 4000, 4900}) {
        for (int sign : {1, -1}) {
            const std::string exponent = std::to_string(sign * p);
            Extended value = 0;
            ASSERT_EQ(ParseNumber("7e" + exponent, value), 0);
            const Extended nearest = std::strtold(("7e" + exponent).c_str(), nullptr);
            // Taking the ratio lets one tolerance serve both 7e4900 and 7e-4900.
            EXPECT_NEAR(value / nearest, 1.0L, 1e-17L) << exponent;
        }
    }
}

struct FormatCase {
    Extended value;
    int width;
    int decimals;
    std::string text;
};

class FormatNumberTable : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatNumberTable, WritesTheText) {
    const FormatCase& c = GetParam();
    EXPECT_EQ(FormatNumber(c.value, c.width, c.decimals), c.text)
        << static_cast<double>(c.value) << " (" << c.width << ", " << c.decimals << ")";
}

// The width is a minimum: short texts get blanks on the left, and 1234 in width 3 is not cut.
// Rounding has two steps. The value first becomes 18 significant digits, ties to even, then those
// digits are rounded to the decimals asked for, ties away from zero. So 999.995 becomes a tie in
// the first step and 1000.00 in the second. From 10^36 on, the decimals asked for are ignored and
// 17 are written.
INSTANTIATE_TEST_SUITE_P(
    Examples, FormatNumberTable,
    ::testing::Values(FormatCase{40, 3, 0, " 40"}, FormatCase{8, 3, 0, "  8"}, FormatCase{1234, 3, 0, "1234"},
                      FormatCase{2.5L, 3, 0, "  3"}, FormatCase{2.4L, 3, 0, "  2"}, FormatCase{12.5L, 3, 0, " 13"},
                      FormatCase{9.6L, 3, 0, " 10"}, FormatCase{0, 3, 0, "  0"}, FormatCase{-3, 3, 0, " -3"},
                      FormatCase{-0.4L, 3, 0, " -0"}, FormatCase{40, 6, 0, "    40"},
                      FormatCase{12.5L, 8, 2, "   12.50"}, FormatCase{0.125L, 8, 2, "    0.13"},
                      FormatCase{-3.2L, 8, 2, "   -3.20"}, FormatCase{1234.567L, 10, 2, "   1234.57"},
                      FormatCase{1000000, 8, 2, "1000000.00"},
                      // Rounding away from zero, carries and kept minus signs.
                      FormatCase{-2.5L, 0, 0, "-3"}, FormatCase{0.5L, 0, 0, "1"}, FormatCase{0.49L, 0, 0, "0"},
                      FormatCase{-0.001L, 8, 2, "   -0.00"}, FormatCase{99.995L, 0, 2, "100.00"},
                      FormatCase{0.995L, 0, 2, "1.00"}, FormatCase{7, 0, 3, "7.000"},
                      // 999.995 is just below the tie in binary; its 18 digits are the tie.
                      FormatCase{999.995L, 10, 2, "   1000.00"},
                      // 18 significant digits, ties to even, zeros after them.
                      FormatCase{1000000000000000005.0L, 0, 0, "1000000000000000000"},
                      FormatCase{1000000000000000015.0L, 0, 0, "1000000000000000020"},
                      FormatCase{1152921504606846976.0L, 0, 1, "1152921504606846980.0"},
                      // 17 decimals below 1, zeros after them.
                      FormatCase{0.123456789012345678L, 0, 20, "0.12345678901234568000"},
                      // The exponent form of values of 10^36 and more.
                      FormatCase{1e36L, 0, 2, "1.00000000000000000E+0036"},
                      FormatCase{-1.5e38L, 28, 0, "  -1.50000000000000000E+0038"},
                      FormatCase{9.99e35L, 0, 0, "999000000000000000000000000000000000"}));

TEST(FormatNumber, WidthAbove255CountsAs255) {
    // 254 blanks and one digit make 255 characters.
    EXPECT_EQ(FormatNumber(1, 1000, 0), std::string(254, ' ') + "1");
    EXPECT_EQ(FormatNumber(1, 255, 0).size(), 255u);
    // A negative width adds no blanks.
    EXPECT_EQ(FormatNumber(1, -5, 0), "1");
}

}  // namespace
