#include "checks/FuzzChecks.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "checks/CheckSupport.h"
#include "data/Errors.h"
#include "data/Real48.h"

namespace {

std::string Hex(const Real48& r) {
    std::string out;
    char byte[4];
    for (std::uint8_t b : r.Bytes) {
        std::snprintf(byte, sizeof byte, "%02X ", b);
        out += byte;
    }
    return out;
}

bool Same(const Real48& a, const Real48& b) { return std::memcmp(a.Bytes, b.Bytes, 6) == 0; }

// Bytes no narrowing ever writes, to see that a failed one leaves them.
const Real48 Marker{{0xA5, 0x5A, 0xA5, 0x5A, 0xA5, 0x5A}};

// Every six-byte real widens exactly to a finite value in range, with the
// sign of its sign bit, and narrows back to the same bytes; exponent 0 is 0.
std::string CheckWiden(const Real48& r) {
    const Extended x = Widen(r);
    if (r.Bytes[0] == 0) return x == 0 && !std::signbit(x) ? std::string() : Hex(r) + "widens to " + Show(x);
    const Extended magnitude = std::fabs(x);
    if (!(magnitude >= std::ldexp(1.0L, -128) && magnitude < std::ldexp(1.0L, 127)))
        return Hex(r) + "widens out of range: " + Show(x);
    if (std::signbit(x) != ((r.Bytes[5] & 0x80) != 0)) return Hex(r) + "widens with the wrong sign: " + Show(x);
    Real48 back = Marker;
    try {
        Narrow(x, back);
    } catch (const EOverflow&) {
        return Hex(r) + "fails to narrow back";
    }
    if (!Same(back, r)) return Hex(r) + "narrows back to " + Hex(back);
    return {};
}

// Narrowing rounds to the nearest 40-bit significand, ties away from zero;
// magnitudes that round below 2^-128 give six zero bytes, those that round to
// 2^127 or more (and infinities and not-a-numbers) fail, leaving the target.
std::string CheckNarrow(Extended x) {
    const Extended magnitude = std::fabs(x);
    const Extended overflowFrom = std::ldexp(2.0L - std::ldexp(1.0L, -40), 126);
    const Extended zeroBelow = std::ldexp(1.0L - std::ldexp(1.0L, -41), -128);
    Real48 r = Marker;
    try {
        Narrow(x, r);
    } catch (const EOverflow&) {
        if (!Same(r, Marker)) return "failed narrowing of " + Show(x) + " wrote " + Hex(r);
        if (!std::isnan(x) && magnitude < overflowFrom) return "narrowing " + Show(x) + " fails";
        return {};
    }
    if (std::isnan(x) || magnitude >= overflowFrom) return "narrowing " + Show(x) + " gives " + Hex(r);
    if (magnitude < zeroBelow) return Same(r, Real48{}) ? std::string() : "narrowing " + Show(x) + " gives " + Hex(r);

    const Extended y = Widen(r);
    if (y == 0 || std::signbit(y) != std::signbit(x)) return "narrowing " + Show(x) + " gives " + Hex(r);
    // Half a unit in the 40th bit of x's binade (2^-129 for those that round up to 2^-128).
    const Extended halfUnit = std::ldexp(1.0L, std::ilogb(x) - 40);
    const Extended error = std::fabs(y - x);
    if (error > halfUnit || (error == halfUnit && std::fabs(y) < magnitude))
        return "narrowing " + Show(x) + " gives " + Show(y) + " (" + Hex(r) + ")";
    return {};
}

}  // namespace

std::string CheckReal48(const std::uint8_t* data, std::size_t size) {
    constexpr std::size_t Run = 24;
    for (std::size_t at = 0; at < size; at += Run) {
        std::uint8_t bytes[Run] = {};
        std::copy(data + at, data + std::min(size, at + Run), bytes);
        Real48 r;
        std::copy(bytes, bytes + 6, r.Bytes);
        double d;
        std::memcpy(&d, bytes + 16, sizeof d);
        std::string problem = CheckWiden(r);
        if (problem.empty()) problem = CheckNarrow(ExtendedFrom(bytes + 6));
        if (problem.empty()) problem = CheckNarrow(static_cast<Extended>(d));
        if (!problem.empty()) return problem;
    }
    return {};
}
