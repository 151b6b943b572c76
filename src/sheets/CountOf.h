#pragma once
#include <string>

// "1 columna", "2 columnas": a count and its noun in the right number.
inline std::string CountOf(long count, const std::string& singular, const std::string& plural) {
    return std::to_string(count) + ' ' + (count == 1 ? singular : plural);
}
