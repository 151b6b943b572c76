#pragma once
#include <cstddef>
#include <string_view>
#include "data/Real48.h"

// Numbers as the spreadsheet cells of the command line write them, without
// padding and always with "." as the decimal separator. Each writes at most
// NumberCellSize characters into `out` and returns how many.
constexpr std::size_t NumberCellSize = 64;

// Whether `text` reads back, through the program's own parser and the
// narrowing to six bytes, as exactly `number` (false if either refuses).
bool ReadsBackAs(std::string_view text, const Real48& number);

// The shortest decimal text that the program's own parser, followed by the
// narrowing to six bytes, turns back into exactly these six bytes: 12.5, not
// the panel's " 13". Written without an exponent from 10^-7 to 10^21.
std::size_t WriteShortestNumber(const Real48& number, char* out);
// The same text found the long way, by trying 1 to 17 significant digits
// until one reads back: what WriteShortestNumber does for the numbers outside
// its quick cases (whole numbers, and decimals of at most four places, below
// 10^11), here for any.
std::size_t WriteShortestNumberBySearch(const Real48& number, char* out);

// WriteMoney: an amount to the cent, exactly as the pay sheet prints it.
#include "data/MoneyText.h"
