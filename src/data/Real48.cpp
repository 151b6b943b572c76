#include "data/Real48.h"

#include <cmath>
#include <cstring>

#include "data/Errors.h"

namespace {

// The x87 extended layout in memory: 64-bit significand with its explicit
// integer bit, then 15 exponent bits (bias 16383) and the sign bit.
struct ExtendedParts {
    std::uint64_t significand;
    int biasedExponent;
    bool negative;
};

ExtendedParts Split(Extended value) {
    unsigned char raw[sizeof(Extended)] = {};
    std::memcpy(raw, &value, sizeof(Extended));
    ExtendedParts parts{};
    std::memcpy(&parts.significand, raw, 8);
    const unsigned signAndExponent = raw[8] | (unsigned(raw[9]) << 8);
    parts.biasedExponent = int(signAndExponent & 0x7FFF);
    parts.negative = (signAndExponent & 0x8000) != 0;
    return parts;
}

// The inverse of Split.
Extended Join(const ExtendedParts& parts) {
    const unsigned signAndExponent = (parts.negative ? 0x8000u : 0u) | unsigned(parts.biasedExponent);
    unsigned char raw[sizeof(Extended)] = {};
    std::memcpy(raw, &parts.significand, 8);
    raw[8] = static_cast<unsigned char>(signAndExponent & 0xFF);
    raw[9] = static_cast<unsigned char>(signAndExponent >> 8);
    Extended value;
    std::memcpy(&value, raw, sizeof(Extended));
    return value;
}

}  // namespace

Extended Widen(const Real48& r) {
    const int exponent = r.Bytes[0];
    if (exponent == 0) return 0.0L;
    std::uint64_t fraction = 0;
    for (int i = 5; i >= 1; --i) fraction = (fraction << 8) | r.Bytes[i];
    const bool negative = (fraction >> 39) & 1;
    fraction &= (std::uint64_t(1) << 39) - 1;
    // 1.f times 2^(E-129), written straight into the x87 layout: the 40-bit
    // significand 1.f at the top of the 64-bit one (its integer bit
    // explicit), the exponent rebiased from 129 to 16383. Every six-byte
    // exponent (1 to 255) is a normal extended one, so this is exact, the
    // same value as scaling the significand with ldexp, without its cost on
    // every number of a listing or an export.
    return Join({((std::uint64_t(1) << 39) | fraction) << 24, exponent - 129 + 16383, negative});
}

void Narrow(Extended value, Real48& target) {
    const ExtendedParts parts = Split(value);
    if (parts.biasedExponent == 0x7FFF)  // infinities and not-a-numbers
        throw EOverflow();

    // Keep the top 40 bits of the significand, adding the first dropped bit.
    std::uint64_t kept = parts.significand >> 24;
    int biased = parts.biasedExponent;
    if ((parts.significand >> 23) & 1) {
        ++kept;
        if (kept >> 40) {  // carry out of the significand
            kept = std::uint64_t(1) << 39;
            ++biased;
        }
    }

    const int exponent = biased - 16254;
    if (exponent <= 0 || kept == 0) {
        // Below 2^-128 (extended denormals and zero included): stored as 0.
        target = Real48{};
        return;
    }
    if (exponent > 255) throw EOverflow();

    std::uint64_t fraction = kept & ((std::uint64_t(1) << 39) - 1);
    if (parts.negative) fraction |= std::uint64_t(1) << 39;
    target.Bytes[0] = static_cast<std::uint8_t>(exponent);
    for (int i = 1; i <= 5; ++i) {
        target.Bytes[i] = static_cast<std::uint8_t>(fraction & 0xFF);
        fraction >>= 8;
    }
}
