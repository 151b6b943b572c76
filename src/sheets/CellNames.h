#pragma once
#include <cstddef>
#include <string>
#include <string_view>

// A spreadsheet's cell name: column 7 (from 0) of row 14 (from 1) is "H14".
std::string CellName(std::size_t column, long row);

// The column (from 0) and row (from 1) of a name such as "H14"; false when
// `name` is none.
bool ParseCellName(std::string_view name, std::size_t& column, long& row);
