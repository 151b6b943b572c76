#pragma once
#include <cstddef>
#include "data/Real48.h"

// An amount to the cent, exactly as the pay sheet prints it
// (FormatNumber(value, 0, 2)), without the sheet's padding, into `out`
// (64 characters are enough); returns how many characters. Fast: no printf
// for amounts below 10^18.
std::size_t WriteMoney(Extended value, char* out);
