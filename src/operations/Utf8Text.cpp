/*
 * Converts a record's text to UTF-8 byte by byte, through each byte's Windows-1252 code point.
 */
#include "operations/Utf8Text.h"

#include "data/Windows1252.h"

std::string Utf8Text(const ShortString40& text) {
    std::string out;
    for (unsigned char byte : text.View()) {
        // Windows-1252 holds only characters of the Basic Multilingual Plane.
        const char32_t c = Windows1252CodePoint(byte);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            // é, U+00E9, becomes C3 A9.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            // The euro sign, byte 0x80, is U+20AC and becomes E2 82 AC.
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}
