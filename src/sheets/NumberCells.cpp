#include "sheets/NumberCells.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include "data/Errors.h"
#include "data/NumberText.h"

namespace {

// `digits` (d1 d2 ... dn, meaning d1.d2...dn × 10^exponent) without an
// exponent: "160", "12.5", "0.0025". Trailing zeros after the point go.
std::size_t Positional(std::string_view digits, int exponent, char* out) {
    char* p = out;
    const int n = static_cast<int>(digits.size());
    if (exponent < 0) {
        *p++ = '0';
        *p++ = '.';
        for (int i = 0; i < -exponent - 1; ++i) *p++ = '0';
        for (char d : digits) *p++ = d;
    } else if (exponent >= n - 1) {
        for (char d : digits) *p++ = d;
        for (int i = 0; i < exponent - (n - 1); ++i) *p++ = '0';
        return static_cast<std::size_t>(p - out);
    } else {
        for (int i = 0; i < n; ++i) {
            *p++ = digits[static_cast<std::size_t>(i)];
            if (i == exponent) *p++ = '.';
        }
    }
    while (p[-1] == '0') --p;
    if (p[-1] == '.') --p;
    return static_cast<std::size_t>(p - out);
}

constexpr std::uint64_t PowersOfTenUpTo4[] = {1, 10, 100, 1000, 10000};

// The digits of `whole` (below 10^11), a unit in the last of `decimals`
// places, as "12.5" or "0.0025", after a "-" when `negative`.
std::size_t FixedDecimal(bool negative, std::uint64_t whole, int decimals, char* out) {
    char digits[24];
    const int n = static_cast<int>(std::to_chars(digits, digits + sizeof digits, whole).ptr - digits);
    std::size_t length = 0;
    if (negative) out[length++] = '-';
    if (n <= decimals) {
        out[length++] = '0';
        out[length++] = '.';
        for (int i = n; i < decimals; ++i) out[length++] = '0';
        std::memcpy(out + length, digits, static_cast<std::size_t>(n));
        length += static_cast<std::size_t>(n);
    } else {
        std::memcpy(out + length, digits, static_cast<std::size_t>(n - decimals));
        length += static_cast<std::size_t>(n - decimals);
        out[length++] = '.';
        std::memcpy(out + length, digits + n - decimals, static_cast<std::size_t>(decimals));
        length += static_cast<std::size_t>(decimals);
    }
    while (out[length - 1] == '0') --length;  // 12.50 is 12.5
    return length;
}

}  // namespace

std::size_t WriteShortestNumber(const Real48& number, char* out) {
    // Read straight from the six bytes: 1.f × 2^(E-129) is the 40-bit
    // significand m = 1f over 2^fractionBits, fractionBits = 168 - E.
    const int exponent = number.Bytes[0];
    if (exponent == 0) {
        out[0] = '0';
        return 1;
    }
    std::uint64_t bits = 0;
    for (int i = 5; i >= 1; --i) bits = (bits << 8) | number.Bytes[i];
    const bool negative = (bits >> 39) & 1;
    const std::uint64_t significand = bits | (std::uint64_t{1} << 39);
    const int fractionBits = 168 - exponent;
    if (fractionBits >= 0) {
        const int zeros = std::countr_zero(significand);
        // Whole numbers below 2^40, the usual hours and prices: the six bytes
        // hold every one of them, so no text with fewer digits can read back
        // the same.
        if (zeros >= fractionBits) {
            char* p = out;
            if (negative) *p++ = '-';
            return static_cast<std::size_t>(std::to_chars(p, p + 24, significand >> fractionBits).ptr - out);
        }
        // Amounts with a few decimals, the usual prices: a value that is
        // exactly a decimal of at most 11 digits is written as that decimal.
        // Any text with fewer digits lies at least a unit of its last digit
        // away, more than half the six-byte spacing (2^-40 relative), so it
        // is the shortest. m × 10^d / 2^fractionBits is whole when the d twos
        // of 10^d make up for the zeros m lacks; m × 10^4 < 2^54.
        for (int decimals = 1; decimals <= 4; ++decimals) {
            if (zeros + decimals < fractionBits) continue;
            const std::uint64_t whole = (significand * PowersOfTenUpTo4[decimals]) >> fractionBits;
            if (whole < 100000000000ull) return FixedDecimal(negative, whole, decimals, out);
            break;  // more decimals only make it larger
        }
    }
    return WriteShortestNumberBySearch(number, out);
}

std::size_t WriteShortestNumberBySearch(const Real48& number, char* out) {
    const Extended value = Widen(number);
    if (value == 0) {
        out[0] = '0';
        return 1;
    }
    // A six-byte real has a 40-bit significand: a double holds it exactly, and
    // its correctly rounded decimal digits are those of the real itself.
    const double exact = static_cast<double>(value);
    char* const sign = out;
    if (exact < 0) *out = '-';
    char* const body = out + (exact < 0 ? 1 : 0);
    for (int precision = 1; precision <= 17; ++precision) {
        char scientific[40];
        const auto [end, ec] = std::to_chars(scientific, scientific + sizeof scientific, std::fabs(exact),
                                             std::chars_format::scientific, precision - 1);
        (void)ec;
        // "d.ddde±xx": the digits, then the exponent.
        std::string_view text(scientific, static_cast<std::size_t>(end - scientific));
        const std::size_t e = text.find('e');
        std::string digits;
        for (char c : text.substr(0, e))
            if (c != '.') digits += c;
        int exponent = 0;
        std::from_chars(text.data() + e + (text[e + 1] == '+' ? 2 : 1), text.data() + text.size(), exponent);

        if (exponent >= -7 && exponent < 21) {
            const std::size_t length = Positional(digits, exponent, body);
            const std::size_t total = length + static_cast<std::size_t>(body - sign);
            if (ReadsBackAs(std::string_view(sign, total), number)) return total;
        }
        std::memcpy(body, text.data(), text.size());
        const std::size_t total = text.size() + static_cast<std::size_t>(body - sign);
        if (ReadsBackAs(std::string_view(sign, total), number)) return total;
    }
    // Never reached: 13 digits always identify a 40-bit significand.
    const std::string text = FormatNumber(value, 0, 20);
    std::memcpy(out, text.data(), text.size());
    return text.size();
}

bool ReadsBackAs(std::string_view text, const Real48& number) {
    Extended value = 0;
    if (ParseNumber(text, value) != 0) return false;
    Real48 back;
    try {
        Narrow(value, back);
    } catch (const EOverflow&) {
        return false;
    }
    return std::memcmp(back.Bytes, number.Bytes, sizeof back.Bytes) == 0;
}
