#include "sheets/NumberCells.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include "data/Errors.h"
#include "data/NumberText.h"

namespace {

constexpr std::int64_t PowersOfTenUpTo4[] = {1, 10, 100, 1000, 10000};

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

}  // namespace

std::size_t WriteShortestNumber(const Real48& number, char* out) {
    const Extended value = Widen(number);
    if (value == 0) {
        out[0] = '0';
        return 1;
    }
    // Whole numbers below 2^40, the usual hours and prices: the six bytes hold
    // every one of them, so no text with fewer digits can read back the same.
    if (std::fabs(value) < 1099511627776.0L && value == std::trunc(value))
        return static_cast<std::size_t>(std::to_chars(out, out + NumberCellSize, static_cast<std::int64_t>(value)).ptr -
                                        out);

    // Amounts with a few decimals, the usual prices: a value that is exactly
    // a decimal of at most 11 digits is written as that decimal. Any text with
    // fewer digits lies at least a unit of its last digit away, more than
    // half the six-byte spacing (2^-40 relative), so it is the shortest.
    for (int decimals = 1; decimals <= 4; ++decimals) {
        const Extended scaled = value * static_cast<Extended>(PowersOfTenUpTo4[decimals]);  // exact
        if (std::fabs(scaled) < 1e11L && scaled == std::trunc(scaled)) {
            const auto whole = static_cast<std::int64_t>(std::fabs(scaled));
            char digits[24];
            const int n = static_cast<int>(std::to_chars(digits, digits + sizeof digits, whole).ptr - digits);
            std::size_t length = 0;
            if (value < 0) out[length++] = '-';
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
