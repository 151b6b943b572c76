#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "data/NumberText.h"

// Texts far longer than anyone types (a paste): the exponent and the count of
// fraction digits are both taken in full, however many digits they have.

namespace {

struct LongTextCase {
    std::string text;
    Extended value;
};

class ParseLongText : public ::testing::TestWithParam<LongTextCase> {};

TEST_P(ParseLongText, ExponentAndFractionDigitsCancel) {
    Extended value = -1;
    EXPECT_EQ(ParseNumber(GetParam().text, value), 0);
    EXPECT_EQ(value, GetParam().value) << GetParam().text.size() << " characters";
}

std::string Zeros(std::size_t n) { return std::string(n, '0'); }

INSTANTIATE_TEST_SUITE_P(Pastes, ParseLongText,
                         ::testing::Values(
                             // 1 at the 100,001st decimal, times 10^100,005.
                             LongTextCase{"0." + Zeros(100000) + "1e100005", 10000},
                             LongTextCase{"0." + Zeros(100000) + "1e+00100001", 1},
                             LongTextCase{"-0." + Zeros(200000) + "25e200001", -2.5L},
                             // 10^-100,001 times 10^99,999 is 10^-2.
                             LongTextCase{"." + Zeros(100000) + "1E99999", 0.01L},
                             // An exponent of thousands of digits is as large as any: infinity, or 0.
                             LongTextCase{"1e" + std::string(5000, '9'), std::numeric_limits<Extended>::infinity()},
                             LongTextCase{"1e-" + std::string(5000, '9'), 0}));

}  // namespace
