/*
 * Converts between zero-based column numbers and spreadsheet letters, which count in base 26
 * without a zero digit: column 25 is Z and column 26 is AA.
 */
#include "sheets/CellNames.h"

std::string CellName(std::size_t column, long row) {
    std::string letters;
    for (std::size_t n = column + 1; n > 0; n = (n - 1) / 26)
        letters.insert(letters.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letters + std::to_string(row);
}

bool ParseCellName(std::string_view name, std::size_t& column, long& row) {
    std::size_t i = 0;
    std::size_t n = 0;
    while (i < name.size() && name[i] >= 'A' && name[i] <= 'Z' && i < 4)
        n = n * 26 + static_cast<std::size_t>(name[i++] - 'A' + 1);
    if (n == 0 || i == name.size()) return false;
    long r = 0;
    for (; i < name.size(); ++i) {
        // Testing r before it grows keeps it at most 1000000009, which fits a 32-bit long.
        if (name[i] < '0' || name[i] > '9' || r > 100000000) return false;
        r = r * 10 + (name[i] - '0');
    }
    if (r < 1) return false;
    column = n - 1;
    row = r;
    return true;
}
