// The numbers of the spreadsheet: the shortest text that reads back to the
// same six bytes, and the amounts exactly as the pay sheet prints them.
#include <gtest/gtest.h>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>
#include <vector>
#include "sheets/NumberCells.h"
#include "data/Errors.h"
#include "data/NumberText.h"

namespace {

Real48 Stored(Extended value) {
    Real48 r;
    Narrow(value, r);
    return r;
}

std::string Shortest(const Real48& r) {
    char cell[NumberCellSize];
    return std::string(cell, WriteShortestNumber(r, cell));
}

std::string Money(Extended value) {
    char cell[NumberCellSize];
    return std::string(cell, WriteMoney(value, cell));
}

bool ReadsBack(const std::string& text, const Real48& expected) { return ReadsBackAs(text, expected); }

int SignificantDigits(const std::string& text) {
    std::string digits;
    for (char c : text.substr(0, text.find('e')))
        if (c >= '0' && c <= '9') digits += c;
    const auto first = digits.find_first_not_of('0');
    if (first == std::string::npos) return 1;
    digits.erase(0, first);
    digits.erase(digits.find_last_not_of('0') + 1);
    return static_cast<int>(digits.size());
}

TEST(ShortestNumberTest, WritesWhatThePanelWouldRoundAwayAndNothingMore) {
    const struct {
        Extended value;
        const char* text;
    } cases[] = {
        {0, "0"},
        {160, "160"},
        {12.5L, "12.5"},
        {-2.5L, "-2.5"},
        {0.1L, "0.1"},
        {100.10L, "100.1"},
        {1000000, "1000000"},
        {0.0025L, "0.0025"},
        {1e20L, "100000000000000000000"},
        {1e25L, "1e+25"},
        {12345678.9L, "12345678.9"},
        {-0.4L, "-0.4"},
        {1.5e-9L, "1.5e-09"},
        {1.0L / 3, "0.3333333333335"},
        {1099511627775.0L, "1099511627775"},
        {1099511627776.0L, "1099511627776"},
        {35184372088832.0L, "35184372088830"},  // 2^45: 35184372088800 is the six-byte real below it
    };
    for (const auto& c : cases) {
        const Real48 stored = Stored(c.value);
        EXPECT_EQ(Shortest(stored), c.text) << static_cast<double>(c.value);
        EXPECT_TRUE(ReadsBack(Shortest(stored), stored)) << c.text;
    }
}

TEST(ShortestNumberTest, AnySixByteRealReadsBackAndNoFewerDigitsWould) {
    std::mt19937_64 random(15);
    for (int n = 0; n < 30000; ++n) {
        Real48 r;
        const std::uint64_t bits = random();
        std::memcpy(r.Bytes, &bits, 6);
        if (r.Bytes[0] == 0) r.Bytes[0] = 1;  // zero has one form only
        // Keep exponents where people's numbers live now and then, the whole range otherwise.
        if (n % 3 == 1) r.Bytes[0] = static_cast<std::uint8_t>(100 + random() % 60);
        // Amounts in halves, quarters ... sixteenths: prices as people type them.
        if (n % 3 == 2)
            r = Stored(static_cast<Extended>(static_cast<std::int64_t>(random() % 20000000000) - 10000000000) /
                       (1 << (1 + random() % 4)));
        const std::string text = Shortest(r);
        ASSERT_TRUE(ReadsBack(text, r)) << text;
        const int digits = SignificantDigits(text);
        for (int fewer = 1; fewer < digits; ++fewer) {
            char shorter[5000];
            std::snprintf(shorter, sizeof shorter, "%.*Lg", fewer, Widen(r));
            ASSERT_FALSE(ReadsBack(shorter, r)) << text << " but " << shorter << " reads back too";
        }
    }
    // The largest and the smallest magnitudes.
    Real48 largest;
    const std::uint8_t top[6] = {255, 255, 255, 255, 255, 0x7F};
    std::memcpy(largest.Bytes, top, 6);
    EXPECT_TRUE(ReadsBack(Shortest(largest), largest)) << Shortest(largest);
    Real48 smallest;
    smallest.Bytes[0] = 1;
    EXPECT_TRUE(ReadsBack(Shortest(smallest), smallest)) << Shortest(smallest);
}

// The quick cases read the six bytes directly; the search tries digits until
// they read back. Both must write the same text for every number, in
// particular at the quick cases' edges: 2^40, a decimal of five places, a
// decimal reaching 10^11 once scaled, negative numbers and both zeros.
TEST(ShortestNumberTest, QuickCasesWriteWhatTheSearchFinds) {
    auto bySearch = [](const Real48& r) {
        char cell[NumberCellSize];
        return std::string(cell, WriteShortestNumberBySearch(r, cell));
    };
    std::vector<Real48> numbers;
    // Whole numbers up to 2^40 and past it; decimals of one to four places
    // up to and past 10^11 once scaled; numbers the quick cases leave.
    const Extended wholes[] = {0, 1, -1, 160, 1099511627775, -1099511627775, 1099511627776, 99999999999};
    const Extended decimals[] = {0.5L, -0.0625L, 51.25L, 76.5L, 549755813888.5L, 9999999.9375L, 6871947673.5625L};
    const Extended others[] = {0.03125L, 0.1L, 0.0001L, 10000000.0625L, -10000000.0625L, 100000000000.5L};
    for (Extended value : wholes) numbers.push_back(Stored(value));
    for (Extended value : decimals) numbers.push_back(Stored(value));
    for (Extended value : others) numbers.push_back(Stored(value));
    Real48 negativeZero;
    negativeZero.Bytes[5] = 0x80;
    numbers.push_back(negativeZero);
    std::mt19937_64 random(40);
    for (int n = 0; n < 60000; ++n) {
        Real48 r;
        const std::uint64_t bits = random();
        std::memcpy(r.Bytes, &bits, 6);
        // Exponents from 2^-5 to 2^44, where the quick cases end, or halves
        // to sixteenths of whole numbers of 1 to 14 digits.
        r.Bytes[0] = static_cast<std::uint8_t>(124 + random() % 50);
        if (n % 2) {
            std::int64_t below = 10;
            for (int digits = static_cast<int>(random() % 13); digits > 0; --digits) below *= 10;
            const auto whole = static_cast<std::int64_t>(random() % static_cast<std::uint64_t>(2 * below)) - below;
            r = Stored(static_cast<Extended>(whole) / (1 << random() % 5));
        }
        numbers.push_back(r);
    }
    for (const Real48& r : numbers) ASSERT_EQ(Shortest(r), bySearch(r)) << static_cast<double>(Widen(r));
}

TEST(MoneyTest, TheSheetsAmountsToTheCent) {
    const struct {
        Extended value;
        const char* text;
    } cases[] = {
        {8750, "8750.00"},
        {284.375L, "284.38"},
        {6065.625L, "6065.63"},
        {-1000, "-1000.00"},
        {0, "0.00"},
        {-1e-20L, "-0.00"},
        {0.125L, "0.13"},
        {0.005L, "0.01"},
        {0.004999L, "0.00"},
        {99.995L, "100.00"},
        {1e17L, "100000000000000000.00"},
        {Widen(Stored(100.10L)) * 0.13L, "13.01"},
    };
    for (const auto& c : cases) EXPECT_EQ(Money(c.value), c.text) << static_cast<double>(c.value);
}

TEST(MoneyTest, EqualsTheFormatterOfThePrintedSheetEverywhere) {
    std::mt19937_64 random(1925);
    std::uniform_int_distribution<int> exponent(-80, 70);
    for (int n = 0; n < 200000; ++n) {
        Extended value;
        if (n % 3 == 0) {
            // A deduction: a stored amount times a rate, as the sheet forms it.
            Real48 r;
            const std::uint64_t bits = random();
            std::memcpy(r.Bytes, &bits, 6);
            r.Bytes[0] = static_cast<std::uint8_t>(120 + random() % 40);
            const Extended rates[] = {0.0325L, 0.03L, 0.13L};
            value = Widen(r) * rates[(n / 3) % 3];
        } else if (n % 3 == 1) {
            // Halves, quarters and eighths of a cent: the ties.
            value = static_cast<Extended>(static_cast<std::int64_t>(random() % 100000000)) / 1000 +
                    0.0005L * (random() % 2);
            value = std::round(value * 8000) / 8000;
        } else {
            const std::uint64_t significand = random() | (std::uint64_t{1} << 63);
            value = std::ldexp(static_cast<Extended>(significand), exponent(random) - 63);
        }
        if (random() % 2) value = -value;
        ASSERT_EQ(Money(value), FormatNumber(value, 0, 2)) << static_cast<double>(value);
    }
}

}  // namespace
