#pragma once
#include <cstdint>
#include <limits>

// Arithmetic is x87 extended precision; the program's results depend on it.
static_assert(std::numeric_limits<long double>::digits == 64, "long double must be the 80-bit extended format");
using Extended = long double;

// The six-byte real of the record: exponent byte (bias 129), 39-bit fraction
// least significant byte first, sign in bit 7 of the last byte.
struct Real48 {
    std::uint8_t Bytes[6] = {0, 0, 0, 0, 0, 0};
};
static_assert(sizeof(Real48) == 6);

// Exact: every six-byte real is an extended value.
Extended Widen(const Real48& r);
// Rounds the significand to 40 bits by the first dropped bit, flushes values
// below 2^-128 to zero and throws EOverflow at 2^127 and beyond, leaving
// `target` untouched in that case.
void Narrow(Extended value, Real48& target);
