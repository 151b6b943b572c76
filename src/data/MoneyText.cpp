#include "data/MoneyText.h"

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include "data/NumberText.h"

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
bool SplitMoney(Extended value, MoneyParts& parts) {
    const Extended magnitude = std::fabs(value);
    if (!(magnitude < 1e18L)) return false;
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
    parts.negative = value < 0;
    parts.units = integer;
    parts.cents = static_cast<unsigned>(cents);
    return true;
}

std::size_t WriteMoney(Extended value, char* out) {
    MoneyParts parts;
    if (!SplitMoney(value, parts)) {
        const std::string text = FormatNumber(value, 0, 2);
        std::memcpy(out, text.data(), text.size());
        return text.size();
    }
    char* p = out;
    if (parts.negative) *p++ = '-';
    p = std::to_chars(p, p + 24, parts.units).ptr;
    *p++ = '.';
    *p++ = static_cast<char>('0' + parts.cents / 10);
    *p++ = static_cast<char>('0' + parts.cents % 10);
    return static_cast<std::size_t>(p - out);
}
