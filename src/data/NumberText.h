#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include "data/Real48.h"

// The old run time's number parser: returns 0 on success, otherwise the
// 1-based position of the first character that does not fit; `value` then
// holds the digits read so far as a whole number.
std::int32_t ParseNumber(std::string_view text, Extended& value);

// The old run time's number formatter: right-aligned in `width` (capped at
// 255), `decimals` digits after ".", rounding half away from zero, never cut.
std::string FormatNumber(Extended value, int width, int decimals);

// A number row's text without the blanks at both ends (Windows-1252 bytes).
std::string_view TrimBlanks(std::string_view text);

// The test a number row's text must pass: blanks at both ends ignored, it
// is empty or a number. The panel and the command line's import share it.
bool IsNumberFieldText(std::string_view text);
