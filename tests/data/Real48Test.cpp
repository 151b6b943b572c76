/*
 * Checks Narrow, which packs an Extended into the six bytes of a Real48, and Widen, which unpacks
 * them. Byte 0 is the exponent, and the other five hold a 39-bit fraction, low byte first, with
 * the sign in the top bit of the last. Results are mostly compared byte by byte, which also shows
 * what equal values would hide. The tests go from chosen examples through every exponent to the
 * two ends of the range, where Narrow gives zero or throws.
 */
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <limits>

#include "data/Errors.h"
#include "data/Real48.h"

namespace {

Real48 Bytes(std::array<std::uint8_t, 6> b) {
    Real48 r;
    for (int i = 0; i < 6; ++i) r.Bytes[i] = b[i];
    return r;
}

std::array<std::uint8_t, 6> BytesOf(const Real48& r) {
    std::array<std::uint8_t, 6> b{};
    for (int i = 0; i < 6; ++i) b[i] = r.Bytes[i];
    return b;
}

struct ByteExample {
    Extended value;
    std::array<std::uint8_t, 6> bytes;
};

class Real48Bytes : public ::testing::TestWithParam<ByteExample> {};

TEST_P(Real48Bytes, NarrowsToTheBytesAndWidensBack) {
    const ByteExample& e = GetParam();
    // Filled with a pattern so that a byte Narrow failed to write would show.
    Real48 r = Bytes({0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE});
    Narrow(e.value, r);
    EXPECT_EQ(BytesOf(r), e.bytes);
    Real48 again;
    // Starts from the expected bytes, not from the value: a rounded example does not widen back to
    // its value, but its bytes must survive the trip.
    Narrow(Widen(Bytes(e.bytes)), again);
    EXPECT_EQ(BytesOf(again), e.bytes);
}

// 10 is 1.25 * 2^3: the exponent byte is 129 + 3 = 0x84, and the fraction 0.25 sets 0x20 in the
// last byte. -2.5 is 1.25 * 2^1 with the sign bit, so 0x82 and 0x20 + 0x80 = 0xA0.
INSTANTIATE_TEST_SUITE_P(
    Examples, Real48Bytes,
    ::testing::Values(ByteExample{1.0L, {0x81, 0, 0, 0, 0, 0}}, ByteExample{8.0L, {0x84, 0, 0, 0, 0, 0}},
                      ByteExample{10.0L, {0x84, 0, 0, 0, 0, 0x20}}, ByteExample{40.0L, {0x86, 0, 0, 0, 0, 0x20}},
                      ByteExample{-2.5L, {0x82, 0, 0, 0, 0, 0xA0}},
                      ByteExample{0.1L, {0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C}},
                      // Smallest and largest magnitudes.
                      ByteExample{std::ldexp(1.0L, -128), {0x01, 0, 0, 0, 0, 0}},
                      ByteExample{std::ldexp(2.0L - std::ldexp(1.0L, -39), 126), {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x7F}},
                      // The first dropped bit decides; a tie goes away from zero.
                      ByteExample{1.0L + std::ldexp(1.0L, -40), {0x81, 0x01, 0, 0, 0, 0}},
                      ByteExample{-(1.0L + std::ldexp(1.0L, -40)), {0x81, 0x01, 0, 0, 0, 0x80}},
                      ByteExample{1.0L + std::ldexp(1.0L, -41), {0x81, 0, 0, 0, 0, 0}},
                      // A carry out of the significand raises the exponent.
                      ByteExample{2.0L - std::ldexp(1.0L, -41), {0x82, 0, 0, 0, 0, 0}},
                      // Rounding happens before the check for the smallest magnitude.
                      ByteExample{std::ldexp(2.0L - std::ldexp(1.0L, -41), -129), {0x01, 0, 0, 0, 0, 0}}));

TEST(Real48, WidenIsExact) {
    // The leading 1 is not stored; it takes the place of the sign bit, turning 0x4C into 0xCC.
    // 0x7D gives 2^(125 - 129) = 2^-4, and the 39 fraction bits bring the scale to 2^-43.
    EXPECT_EQ(Widen(Bytes({0x7D, 0xCD, 0xCC, 0xCC, 0xCC, 0x4C})), 0xCCCCCCCCCDp-43L);
    EXPECT_EQ(Widen(Bytes({0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF})), -std::ldexp(2.0L - std::ldexp(1.0L, -39), 126));
    // Exponent 0 is zero whatever the other bytes hold.
    const Extended zero = Widen(Bytes({0x00, 0x12, 0x34, 0x56, 0x78, 0x9A}));
    // This also passes for -0.0, and the last byte, 0x9A, has the sign bit set, so the sign is
    // checked separately below.
    EXPECT_EQ(zero, 0.0L);
    EXPECT_FALSE(std::signbit(zero));
}

// Every exponent, both signs and fractions from the ends and the middle:
// the value is (1 + f / 2^39) * 2^(E - 129), and narrowing it gives the
// same six bytes back.
TEST(Real48, WidenGivesTheValueOfEveryExponentAndFraction) {
    // Starts at 1 because exponent 0 means zero and would not give its bytes back.
    for (int exponent = 1; exponent <= 255; ++exponent) {
        for (const std::uint64_t fraction : {std::uint64_t(0), std::uint64_t(1), std::uint64_t(0x5555555555) >> 1,
                                             std::uint64_t(0x4000000000) - 1, std::uint64_t(0x0123456789)}) {
            for (const bool negative : {false, true}) {
                // All the fractions are below 2^39, which leaves bit 39 free for the sign. The
                // shifts below then lay the 40 bits out low byte first: 0x0123456789 becomes 89 67
                // 45 23 01.
                const std::uint64_t high = (negative ? std::uint64_t(1) << 39 : 0) | fraction;
                const Real48 r = Bytes({static_cast<std::uint8_t>(exponent), static_cast<std::uint8_t>(high),
                                        static_cast<std::uint8_t>(high >> 8), static_cast<std::uint8_t>(high >> 16),
                                        static_cast<std::uint8_t>(high >> 24), static_cast<std::uint8_t>(high >> 32)});
                const Extended magnitude =
                    std::ldexp(1.0L + static_cast<Extended>(fraction) / 549755813888.0L, exponent - 129);
                ASSERT_EQ(Widen(r), negative ? -magnitude : magnitude) << exponent << " " << fraction;
                Real48 back{};
                Narrow(Widen(r), back);
                ASSERT_EQ(std::memcmp(&back, &r, sizeof r), 0) << exponent << " " << fraction;
            }
        }
    }
}

TEST(Real48, TinyMagnitudesBecomeZeroWithoutSign) {
    // The largest of these, just under 2^-128, already fits in 40 significant bits, so rounding
    // cannot lift it to the smallest magnitude as it does in the last byte example.
    for (Extended tiny :
         {0.0L, -0.0L, std::ldexp(1.0L, -129), -std::ldexp(1.0L, -129), std::ldexp(2.0L - std::ldexp(1.0L, -39), -129),
          std::numeric_limits<Extended>::denorm_min()}) {
        Real48 r = Bytes({0x81, 1, 2, 3, 4, 5});
        Narrow(tiny, r);
        EXPECT_EQ(BytesOf(r), (std::array<std::uint8_t, 6>{})) << static_cast<double>(tiny);
    }
}

TEST(Real48, TooLargeFailsAndKeepsTheField) {
    // 2^127 would need the exponent byte 127 + 129 = 256, one more than it can hold. Infinities
    // and NaN end in the same exception.
    const Extended tooLarge[] = {
        std::ldexp(1.0L, 127),
        -std::ldexp(1.0L, 127),
        std::ldexp(2.0L - std::ldexp(1.0L, -40), 126),  // rounds up to 2^127
        1e39L,
        std::numeric_limits<Extended>::infinity(),
        -std::numeric_limits<Extended>::infinity(),
        std::numeric_limits<Extended>::quiet_NaN(),
    };
    for (Extended value : tooLarge) {
        // The field starts as 40 and must still hold those bytes after the throw, so Narrow may
        // not write any of them before it knows that the value fits.
        Real48 r = Bytes({0x86, 0, 0, 0, 0, 0x20});
        try {
            Narrow(value, r);
            ADD_FAILURE() << "no overflow for " << static_cast<double>(value);
        } catch (const EOverflow& e) {
            EXPECT_STREQ(e.what(), "Floating point overflow");
        }
        EXPECT_EQ(BytesOf(r), (std::array<std::uint8_t, 6>{0x86, 0, 0, 0, 0, 0x20}));
    }
}

}  // namespace
