#pragma once
#include <string>
#include <cstddef>
#include <string_view>

// Decodes one UTF-8 character at `text[i]`; returns its length, or 0 when
// the bytes are no UTF-8 (overlong forms and surrogates included).
std::size_t DecodeUtf8(std::string_view text, std::size_t i, char32_t& c);

// Whether all of `text` is UTF-8.
bool IsUtf8(std::string_view text);
// Appends code point `c` in UTF-8.
void AppendUtf8(char32_t c, std::string& out);
