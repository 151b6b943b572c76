/*
 * Walks a message one UTF-8 character at a time and copies it, with hexadecimal escapes in place
 * of what a terminal should not receive.
 */
#include "cli/TerminalText.h"

#include <cstdio>
#include "sheets/Utf8.h"

std::string TerminalText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    char code[16];
    for (std::size_t i = 0; i < text.size();) {
        char32_t c = 0;
        const std::size_t length = DecodeUtf8(text, i, c);
        if (length == 0) {
            std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned char>(text[i]));
            out += code;
            // One byte is passed over, not more, so a valid character right after it is still read
            // whole.
            ++i;
            continue;
        }
        if (c < 0x20 || c == 0x7F) {
            std::snprintf(code, sizeof code, "\\x%02X", static_cast<unsigned>(c));
            out += code;
        } else if (c >= 0x80 && c < 0xA0) {
            std::snprintf(code, sizeof code, "\\u%04X", static_cast<unsigned>(c));
            out += code;
        } else {
            out.append(text.substr(i, length));
        }
        i += length;
    }
    return out;
}
