#pragma once
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include "data/Real48.h"

// Small helpers for the messages of the fuzz checks.
inline std::string Show(Extended v) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.21Lg", v);
    return buffer;
}

// A text with its unprintable bytes as \xNN, so a failing input reads well.
inline std::string Quoted(std::string_view bytes) {
    std::string out = "\"";
    for (unsigned char c : bytes) {
        if (c >= 0x20 && c < 0x7F && c != '"' && c != '\\') {
            out += static_cast<char>(c);
        } else {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02X", c);
            out += hex;
        }
    }
    return out + "\"";
}

// Any extended value with a valid encoding, from ten bytes: the integer bit
// is set exactly when the exponent is not 0 (the x87 refuses the other
// encodings as operands, and no arithmetic makes them).
inline Extended ExtendedFrom(const std::uint8_t* bytes) {
    unsigned char raw[sizeof(Extended)] = {};
    std::memcpy(raw, bytes, 10);
    const bool normal = ((raw[8] | (raw[9] << 8)) & 0x7FFF) != 0;
    raw[7] = static_cast<unsigned char>(normal ? (raw[7] | 0x80) : (raw[7] & 0x7F));
    Extended value;
    std::memcpy(&value, raw, sizeof value);
    return value;
}
