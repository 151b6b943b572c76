#pragma once
#include <cstddef>
#include <cstdint>
#include "data/Real48.h"

// An amount to the cent, exactly as the pay sheet prints it
// (FormatNumber(value, 0, 2)), without the sheet's padding, into `out`
// (64 characters are enough); returns how many characters. Fast: no printf
// for amounts below 10^18.
std::size_t WriteMoney(Extended value, char* out);

// The same amount as its sign, whole units and cents, for magnitudes below
// 10^18 (false, nothing set, for others): what WriteMoney writes is "-" when
// `negative`, `units`, "." and `cents` in two digits.
struct MoneyParts {
    bool negative = false;
    std::uint64_t units = 0;
    unsigned cents = 0;
};
bool SplitMoney(Extended value, MoneyParts& parts);
