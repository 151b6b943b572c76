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

namespace {

constexpr std::uint64_t PowersOfTen[] = {1ull,
                                         10ull,
                                         100ull,
                                         1000ull,
                                         10000ull,
                                         100000ull,
                                         1000000ull,
                                         10000000ull,
                                         100000000ull,
                                         1000000000ull,
                                         10000000000ull,
                                         100000000000ull,
                                         1000000000000ull,
                                         10000000000000ull,
                                         100000000000000ull,
                                         1000000000000000ull,
                                         10000000000000000ull,
                                         100000000000000000ull,
                                         1000000000000000000ull};

int DigitCount(std::uint64_t n) {
    int count = 1;
    while (count < 19 && n >= PowersOfTen[count]) ++count;
    return count;
}

// q := round(m × 10^r / 2^s), ties to even, for s from 1 to 127.
std::uint64_t ScaledRounded(std::uint64_t m, int r, int s) {
    using U128 = unsigned __int128;
    const U128 product = static_cast<U128>(m) * PowersOfTen[r];
    std::uint64_t q = static_cast<std::uint64_t>(product >> s);
    const U128 rest = product & ((static_cast<U128>(1) << s) - 1);
    const U128 half = static_cast<U128>(1) << (s - 1);
    if (rest > half || (rest == half && (q & 1))) ++q;
    return q;
}

}  // namespace

// FormatNumber writes the magnitude to 18 significant digits (17 decimals
// below 1), then rounds to the cent by the first dropped digit. The same two
// roundings here, in exact integer arithmetic instead of printf, for every
// amount below 10^18 (the rest go to FormatNumber itself).
std::size_t WriteMoney(Extended value, char* out) {
    const Extended magnitude = std::fabs(value);
    if (!(magnitude < 1e18L)) {
        const std::string text = FormatNumber(value, 0, 2);
        std::memcpy(out, text.data(), text.size());
        return text.size();
    }
    std::uint64_t integer = 0;
    std::uint64_t fraction = 0;  // `kept` decimal digits
    int kept = 0;
    if (magnitude > 0) {
        // The x87 format: a 64-bit significand with its integer bit, then the
        // exponent (bias 16383); magnitude = significand / 2^shift.
        std::uint64_t significand = 0;
        std::uint16_t exponent = 0;
        static_assert(sizeof(Extended) >= 10);
        std::memcpy(&significand, &magnitude, 8);
        std::memcpy(&exponent, reinterpret_cast<const char*>(&magnitude) + 8, 2);
        exponent &= 0x7FFF;  // a denormal (0) gives a shift far past the 17th decimal
        const int shift = 16383 + 63 - static_cast<int>(exponent);
        if (magnitude >= 1) {
            integer = significand >> shift;
            const std::uint64_t rest = significand & ((std::uint64_t{1} << shift) - 1);
            kept = 18 - DigitCount(integer);
            if (kept > 0) {
                fraction = ScaledRounded(rest, kept, shift);
            } else {
                // Eighteen integer digits: the fraction rounds the last of them.
                const std::uint64_t half = std::uint64_t{1} << (shift - 1);
                if (rest > half || (rest == half && (integer & 1))) ++integer;
            }
        } else {
            kept = 17;
            // Below half a unit of the 17th decimal: all 17 decimals are zeros.
            fraction = shift > 121 ? 0 : ScaledRounded(significand, kept, shift);
        }
        if (kept > 0 && fraction >= PowersOfTen[kept]) {
            ++integer;
            fraction = 0;
        }
    }
    std::uint64_t cents = 0;
    if (kept <= 2) {
        cents = fraction * PowersOfTen[2 - kept];
    } else {
        cents = fraction / PowersOfTen[kept - 2];
        if ((fraction / PowersOfTen[kept - 3]) % 10 >= 5) ++cents;
        if (cents == 100) {
            ++integer;
            cents = 0;
        }
    }
    char* p = out;
    if (value < 0) *p++ = '-';
    p = std::to_chars(p, p + 24, integer).ptr;
    *p++ = '.';
    *p++ = static_cast<char>('0' + cents / 10);
    *p++ = static_cast<char>('0' + cents % 10);
    return static_cast<std::size_t>(p - out);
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
